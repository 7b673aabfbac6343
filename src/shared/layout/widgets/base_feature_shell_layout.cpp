/*
 * Frames a module's views: wraps them in painted panes, puts splitter bars between them and places
 * everything by the geometry from layoutFeatureShell(). relayout() is where the parts get their
 * positions; resizes, shell state changes, the console flag and animation ticks all lead to it. A
 * drawer drag takes the long way, through the shell controller and back by followShellState(),
 * while result and console drags change m_sizes and lay out directly. The console's widgets are
 * built only when it is first shown.
 */
#include "shared/layout/widgets/base_feature_shell_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/diagnostic/debug_log_notifier.h"
#include "core/navigation/shell_controller.h"
#include "core/scope/app_scope.h"
#include "core/shell/debug_console/debug_console_panel.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/layout/widgets/perfect_splitter.h"

namespace orv {

using namespace FeatureShellMetrics;

namespace {

// A command bar in its strip: full width, centred vertically.
QWidget* commandBarStrip(QWidget* bar, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setFixedHeight(kCommandBarHeight);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bar, 1, Qt::AlignVCenter);
    return strip;
}

// Rounds the two top corners and leaves the bottom ones square; a radius of 0 or less gives the
// plain rectangle.
QPainterPath topRoundedPath(const QRectF& r, qreal radius) {
    QPainterPath path;
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    const qreal d = 2 * radius;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
    // clockwise from the left edge up to the top. With radius 12 the arc lies in a 24 x 24 square.
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.lineTo(r.right() + 1 - radius, r.top());
    path.arcTo(QRectF(r.right() + 1 - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    return path;
}

// Places a part of the frame, or hides it when the layout gives it no room.
void place(QWidget* widget, const QRect& rect) {
    if (!widget)
        return;
    if (rect.isEmpty()) {
        widget->hide();
        return;
    }
    widget->setGeometry(rect);
    // Needed for a part that an earlier layout hid, and for one created after its parent was
    // shown, which Qt leaves hidden.
    widget->show();
}

} // namespace

// The content sits in an inner host widget, so that the mask clips only the host while the pane
// paints its smooth background underneath. Adding the content to the host's layout makes the host
// its parent. Without content the pane is just a coloured shape.
FeatureShellPane::FeatureShellPane(QWidget* content, int topRadius, QWidget* parent)
    : QWidget(parent), m_host(new QWidget(this)), m_content(content), m_radius(topRadius) {
    auto* column = new QVBoxLayout(m_host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (content)
        column->addWidget(content);
}

void FeatureShellPane::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void FeatureShellPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(topRoundedPath(QRectF(rect()), m_radius), m_color);
}

void FeatureShellPane::resizeEvent(QResizeEvent*) {
    // The pane has no layout of its own, so the host is sized by hand. It covers the whole pane
    // from 0,0, which lets the same path serve as background and mask.
    m_host->setGeometry(rect());
    // The content is clipped to the rounded shape (a mask has no soft
    // edge; the painted background gives the corners theirs).
    if (m_radius > 0)
        m_host->setMask(QRegion(topRoundedPath(QRectF(rect()), m_radius).toFillPolygon().toPolygon()));
    else
        m_host->clearMask();
}

BaseFeatureShellLayout::BaseFeatureShellLayout(AppScope& scope, Args args, QWidget* parent)
    : QWidget(parent), m_scope(&scope), m_permissionKey(std::move(args.permissionKey)),
      m_shell(&scope.read(shellControllerProvider, m_permissionKey)),
      m_consoleVisible(&scope.read(debugConsoleVisibleProvider)) {
    // Either the drawer view or its command bar is enough for a drawer pane; the pane, its
    // splitter and the animation exist together or not at all.
    if (args.drawer || args.drawerCommandBar) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (args.drawerCommandBar)
            layout->addWidget(commandBarStrip(args.drawerCommandBar, column));
        // With only a command bar, the stretch takes the remaining height and keeps the bar at the
        // top.
        if (args.drawer)
            layout->addWidget(args.drawer, 1);
        else
            layout->addStretch(1);
        m_drawerPane = new FeatureShellPane(column, 0, this);
        m_drawerSplitter = new PerfectSplitter({.axis = SplitterAxis::vertical,
                                                .thickness = kSplitterThickness,
                                                .onSizeChanged = [this](double v) { onDrawerSize(v); },
                                                .initialSize = shellState().drawerWidth},
                                               this);
        m_drawerAnimation = new QVariantAnimation(this);
        m_drawerAnimation->setDuration(kDrawerAnimationMs);
        m_drawerAnimation->setEasingCurve(QEasingCurve::OutCubic);
        // Each tick changes only the width shown; the width stored in the controller already has
        // its final value.
        connect(m_drawerAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_shownDrawerWidth = v.toDouble();
            relayout();
        });
    }
    if (args.mainCommandBar)
        m_mainCommandBarStrip = commandBarStrip(args.mainCommandBar, this);
    if (args.resultView) {
        m_resultPane = new FeatureShellPane(args.resultView, kPaneRadius, this);
        m_resultSplitter = new PerfectSplitter({.axis = SplitterAxis::vertical,
                                                .thickness = kSplitterThickness,
                                                .onSizeChanged = [this](double v) { onResultSize(v); },
                                                .initialSize = m_sizes.resultWidth},
                                               this);
    }
    m_mainPane = new FeatureShellPane(args.mainView, kPaneRadius, this);

    // Set before the signals are connected, so the first state change is compared with what is
    // shown now.
    m_shownDrawerWidth = shellState().drawerWidth;
    m_drawerWasShown = m_drawerPane && !shellState().isCollapsed;
    connect(m_shell, &StateHolder::changed, this, &BaseFeatureShellLayout::followShellState);
    connect(m_consoleVisible, &StateHolder::changed, this, &BaseFeatureShellLayout::relayout);
    // applyColors() uses m_mainPane without a null check, so the binding has to come after the
    // panes are built.
    bindUi(this, [this] { applyColors(); });
    relayout();
}

// A part the tab does not define becomes a null widget, for which the constructor builds no pane.
// The views are created without a parent and get one when they are added to a layout.
BaseFeatureShellLayout* BaseFeatureShellLayout::forTab(AppScope& scope, const AppTabItem& tab,
                                                       QWidget* mainView, QWidget* parent) {
    const ShellViews& views = scope.read(shellViewsProvider);
    auto make = [&views](const std::optional<ModuleView>& view) -> QWidget* {
        return view ? views.createModuleView(*view, nullptr) : nullptr;
    };
    return new BaseFeatureShellLayout(scope,
                                      {.permissionKey = tab.permissionKey,
                                       .mainView = mainView,
                                       .drawer = make(tab.drawer),
                                       .resultView = make(tab.resultView),
                                       .drawerCommandBar = make(tab.drawerCommandBar),
                                       .mainCommandBar = make(tab.mainCommandBar)},
                                      parent);
}

// Falls back to a default ShellState when m_shell is null, so callers need no check of their own.
ShellState BaseFeatureShellLayout::shellState() const {
    return m_shell ? m_shell->state() : ShellState{};
}

bool BaseFeatureShellLayout::consoleShown() const {
    return m_consoleVisible && m_consoleVisible->state();
}

void BaseFeatureShellLayout::followShellState() {
    const ShellState state = shellState();
    const bool drawerShown = m_drawerPane && !state.isCollapsed;
    const bool dragging = m_drawerSplitter && m_drawerSplitter->isDragging();
    // A drag follows the pointer at once, and a drawer that opens opens at
    // its width; other width changes glide.
    const bool glide = drawerShown && m_drawerWasShown && !dragging && isVisible();
    // Stopping matters here: a running animation would overwrite the width just set at its next
    // tick. In the other branch the animation needs no null check, since gliding requires a drawer
    // pane.
    if (!glide) {
        if (m_drawerAnimation)
            m_drawerAnimation->stop();
        m_shownDrawerWidth = state.drawerWidth;
    } else if (m_drawerAnimation->endValue().toDouble() != state.drawerWidth ||
               m_drawerAnimation->state() != QAbstractAnimation::Running) {
        // Reached for a new target or when nothing is running; a glide already heading for this
        // width goes on undisturbed. The new one starts from the width shown now: if a glide from
        // 200 to 300 has reached 260 when the stored width becomes 250, it runs from 260 to 250
        // without a jump.
        m_drawerAnimation->stop();
        if (m_shownDrawerWidth != state.drawerWidth) {
            m_drawerAnimation->setStartValue(m_shownDrawerWidth);
            m_drawerAnimation->setEndValue(state.drawerWidth);
            m_drawerAnimation->start();
        }
    }
    // Stored only after the decision above, which needs the previous value to tell an opening
    // drawer from one that changes its width.
    m_drawerWasShown = drawerShown;
    relayout();
}

// Computes the geometry first, then builds the console if it is needed, then updates the
// splitters' start sizes and places the parts. Parts that do not exist are null, and place() skips
// them.
void BaseFeatureShellLayout::relayout() {
    const ShellState state = shellState();
    const FeatureShellParts parts{.drawer = m_drawerPane != nullptr,
                                  .mainCommandBar = m_mainCommandBarStrip != nullptr,
                                  .resultView = m_resultPane != nullptr,
                                  .console = consoleShown()};
    m_geometry = layoutFeatureShell(size(), parts, state, m_shownDrawerWidth, m_sizes);
    if (parts.console) {
        // The lowered height is kept: in an area 560 high a stored 200 becomes 130, and it stays
        // 130 when the area grows again. The stored result width, in contrast, is not changed
        // here.
        m_sizes.consoleHeight = m_geometry.consoleHeight;
        // Built once; when the console is switched off, its empty rectangles hide these widgets
        // and they are used again later. The colours are applied again because earlier calls found
        // no console to colour.
        if (!m_consolePane && m_scope) {
            m_consoleSplitter = new PerfectSplitter({.axis = SplitterAxis::horizontal,
                                                     .thickness = kSplitterThickness,
                                                     .onDelta = [this](double d) { onConsoleDelta(d); }},
                                                    this);
            m_consolePanel = new DebugConsolePanel(*m_scope);
            m_consolePane = new FeatureShellPane(m_consolePanel, kConsoleRadius, this);
            applyColors();
        }
    }

    // The drag starts from the stored width, not from m_shownDrawerWidth, which may be in the
    // middle of a glide.
    if (m_drawerSplitter)
        m_drawerSplitter->setInitialSize(state.drawerWidth);
    // A drag starts from the width the user sees, so the pane's edge
    // follows the pointer even when the stored width is wider than the row
    // allows.
    if (m_resultSplitter)
        m_resultSplitter->setInitialSize(m_geometry.resultPane.width());

    place(m_drawerPane, m_geometry.drawerPane);
    place(m_drawerSplitter, m_geometry.drawerSplitter);
    place(m_mainCommandBarStrip, m_geometry.mainCommandBar);
    place(m_resultPane, m_geometry.resultPane);
    place(m_resultSplitter, m_geometry.resultSplitter);
    place(m_mainPane, m_geometry.mainPane);
    place(m_consoleSplitter, m_geometry.consoleSplitter);
    place(m_consolePane, m_geometry.consolePane);
}

// Runs from the theme binding and again once the console exists. The splitters and the optional
// panes may still be null, hence the checks. The bars take the rail colour, the same as the
// painted background, so they blend into the frame.
void BaseFeatureShellLayout::applyColors() {
    const AppThemeData& theme = BuildContextX::theme(this);
    m_railColor = toQColor(featureShellRailColor(theme.brightness));
    const QColor content = toQColor(featureShellContentColor(theme.brightness));
    const ColorScheme& scheme = theme.colorScheme;
    // A scheme that leaves surfaceContainerHigh at 0 gets its surface colour instead.
    const QColor console =
        toQColor(scheme.surfaceContainerHigh != 0 ? scheme.surfaceContainerHigh : scheme.surface);
    for (PerfectSplitter* splitter : {m_drawerSplitter, m_resultSplitter, m_consoleSplitter}) {
        if (splitter)
            splitter->setColor(m_railColor);
    }
    if (m_drawerPane)
        m_drawerPane->setColor(m_railColor);
    if (m_resultPane)
        m_resultPane->setColor(content);
    m_mainPane->setColor(content);
    if (m_consolePane)
        m_consolePane->setColor(console);
    update();
}

// The step is worked out once, before the calls below change the controller's state and bring
// followShellState() into play. The width goes before the collapse: one jump from 250 to 100 first
// stores the minimum of 180 and then collapses, so the drawer has that width when it opens again.
void BaseFeatureShellLayout::onDrawerSize(double proposedWidth) {
    if (!m_shell)
        return;
    const DrawerDragStep step = drawerDragStep(proposedWidth, m_shell->state());
    // How far the drag is past the minimum; nothing is laid out for it.
    m_sizes.drawerOvershoot = step.overshoot;
    if (step.expand)
        m_shell->expandDrawer();
    if (step.width)
        m_shell->setDrawerWidth(*step.width);
    if (step.collapse)
        m_shell->collapseDrawer();
}

// The limit comes from the last layout. In a module area 800 wide the greatest width is 485, so a
// proposed 520 is stored as 485.
void BaseFeatureShellLayout::onResultSize(double proposedWidth) {
    m_sizes.resultWidth = shownResultWidth(proposedWidth, m_geometry.greatestResultWidth);
    relayout();
}

// Unlike the result splitter, this one reports single movements, and each is added to a height
// already within its limits. Travel beyond a limit is therefore not remembered.
void BaseFeatureShellLayout::onConsoleDelta(double delta) {
    m_sizes.consoleHeight =
        consoleHeightAfterDrag(m_sizes.consoleHeight, delta, m_geometry.greatestConsoleHeight);
    relayout();
}

// Shows in the gaps around the panes and behind their rounded corners.
void BaseFeatureShellLayout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_railColor);
}

void BaseFeatureShellLayout::resizeEvent(QResizeEvent*) {
    relayout();
}

} // namespace orv
