/*
 * Builds the small widgets around a document preview: mode buttons, information rows, an error
 * view and a busy page. Texts, colours and icons that depend on language or theme are set in
 * bindUi callbacks rather than once in the constructors. The mode buttons never decide which mode
 * is in force; a press only reports the wish, and the owner answers through select().
 */
#include "modules/document/presentation/preview/preview_parts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kModeIconSize = 20;
constexpr int kCopyIconSize = 16;
constexpr int kErrorIconSize = 42;

// The style comes in by value, so the theme's own style keeps its weight.
TextStyle weighted(TextStyle style, int weight) {
    style.fontWeight = weight;
    return style;
}

} // namespace

QWidget* makePreviewProgressPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // An empty range turns the bar into a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(120);
    column->addWidget(bar, 0, Qt::AlignCenter);
    return page;
}

PreviewModeButtons PreviewModeButtons::add(QBoxLayout* row, DocumentPreviewMode mode,
                                           const std::function<void(DocumentPreviewMode)>& onPressed) {
    // This helper captures by reference and is used only during the call. The handlers that
    // outlive it hold their own copies of onPressed and the mode.
    const auto make = [&](DocumentPreviewMode own, const char* icon) {
        auto* button = new PreviewModeButton({.iconName = QString::fromLatin1(icon),
                                              .selected = own == mode,
                                              .onPressed = [onPressed, own] { onPressed(own); }});
        // The button is made without a parent; the widget that carries the row's layout takes it
        // over.
        row->addWidget(button);
        // The tooltip is set here and not through Params, which would fix it in the language of
        // the moment of construction.
        bindUi(button, [button, own] {
            const AppLocalizations& l10n = BuildContextX::l10n(button);
            const QString tip =
                own == DocumentPreviewMode::large
                    ? l10n.pick(u"Große Vorschau", u"Large preview", u"Grand aperçu", u"Anteprima grande")
                    : l10n.pick(u"Details anzeigen", u"Show details", u"Afficher les détails",
                                u"Mostra dettagli");
            button->setToolTip(tip);
            button->setAccessibleName(tip);
        });
        return button;
    };
    PreviewModeButtons buttons;
    buttons.large = make(DocumentPreviewMode::large, "zoom_out_map");
    buttons.details = make(DocumentPreviewMode::details, "view_agenda_outlined");
    return buttons;
}

// Needs both buttons, so it may be called only on what add() returned, not on a default-made
// struct. It does not call onPressed, because setting the checked state emits no click.
void PreviewModeButtons::select(DocumentPreviewMode mode) const {
    large->setSelected(mode == DocumentPreviewMode::large);
    details->setSelected(mode == DocumentPreviewMode::details);
}

PreviewModeButton::PreviewModeButton(Params params, QWidget* parent)
    : QToolButton(parent), m_iconName(std::move(params.iconName)), m_selected(params.selected) {
    if (!params.tooltip.isEmpty()) {
        setToolTip(params.tooltip);
        setAccessibleName(params.tooltip);
    }
    setAutoRaise(true);
    setCheckable(true);
    setChecked(m_selected);
    setIconSize(QSize(kModeIconSize, kModeIconSize));
    // The mode follows the page's state, not the button's own toggling.
    connect(this, &QToolButton::clicked, this, [this, onPressed = std::move(params.onPressed)] {
        // A checkable button has already flipped itself when the click arrives. It is put back
        // first, so the handler has the last word: pressing an unselected button leaves it
        // unselected unless the handler calls setSelected(true).
        setChecked(m_selected);
        if (onPressed)
            onPressed();
    });
    bindUi(this, [this] { paintIcon(); });
}

// The member is set before painting, since paintIcon() takes the colour from it, and before any
// later click, which restores the checked state from it.
void PreviewModeButton::setSelected(bool selected) {
    m_selected = selected;
    setChecked(selected);
    paintIcon();
}

void PreviewModeButton::paintIcon() {
    const ColorScheme& colors = BuildContextX::colors(this);
    setIcon(materialIcon(m_iconName, kModeIconSize,
                         toQColor(m_selected ? colors.primary : colors.onSurfaceVariant)));
}

InfoRow::InfoRow(QString label, QString value, bool copyable, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    m_label = new QLabel(label, this);
    m_label->setFixedWidth(labelWidth);
    m_label->setObjectName(QStringLiteral("infoLabel"));
    // The dash is only shown. m_value stays empty, and that is what the test for the copy button
    // looks at.
    m_valueLabel = new QLabel(m_value.isEmpty() ? QStringLiteral("-") : m_value, this);
    m_valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this the label would guess the format, and a value that looks like markup would be
    // rendered instead of shown as it is.
    m_valueLabel->setTextFormat(Qt::PlainText);
    m_valueLabel->setWordWrap(true);
    row->addWidget(m_label, 0, Qt::AlignTop);
    row->addWidget(m_valueLabel, 1);
    // Otherwise m_copy stays null, which copyButton() passes on to its callers.
    if (copyable && !m_value.isEmpty()) {
        m_copy = new QToolButton(this);
        m_copy->setAutoRaise(true);
        m_copy->setIconSize(QSize(kCopyIconSize, kCopyIconSize));
        // Copies the stored value, not the label's text or the part selected with the mouse.
        connect(m_copy, &QToolButton::clicked, this,
                [this] { QGuiApplication::clipboard()->setText(m_value); });
        row->addWidget(m_copy, 0, Qt::AlignTop);
    }
    // Bound last because the callback uses both labels without a test; only the copy button may be
    // absent.
    bindUi(this, [this] {
        TextStyle muted = weighted(BuildContextX::textStyle(this, UITextRole::label, UIRegion::content), 600);
        muted.color = BuildContextX::colors(this).onSurfaceVariant;
        applyTextStyle(m_label, muted);
        applyTextStyle(m_valueLabel,
                       weighted(BuildContextX::textStyle(this, UITextRole::body, UIRegion::content), 600));
        if (m_copy) {
            const QString tip = BuildContextX::l10n(this).pick(u"Kopieren", u"Copy", u"Copier", u"Copia");
            m_copy->setToolTip(tip);
            m_copy->setAccessibleName(tip);
            m_copy->setIcon(materialIcon(QStringLiteral("content_copy"), kCopyIconSize,
                                         toQColor(BuildContextX::colors(this).onSurfaceVariant)));
        }
    });
}

void InfoRow::setLabel(const QString& label) {
    m_label->setText(label);
}

QString InfoRow::label() const {
    return m_label->text();
}

// Returns the text on display, so an empty value comes back as "-".
QString InfoRow::valueText() const {
    return m_valueLabel->text();
}

// The failed load view exists before the icon and the title, but the order in the column, not that
// of creation, puts it below them.
PreviewErrorView::PreviewErrorView(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_failure(new FailedLoadView(scope, this)) {
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    column->addWidget(m_title);
    // Under the icon and the title, not spread over the pane's height.
    m_failure->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(m_failure);
    bindUi(this, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        const QColor muted = toQColor(BuildContextX::colors(this).onSurfaceVariant);
        // The icon is drawn for the widget's pixel ratio, so that it stays sharp on scaled
        // screens.
        m_icon->setPixmap(materialIconPixmap(QStringLiteral("insert_drive_file"), kErrorIconSize, muted,
                                             devicePixelRatioF()));
        m_title->setText(l10n.pick(u"Vorschau nicht verfügbar", u"Preview unavailable",
                                   u"Aperçu indisponible", u"Anteprima non disponibile"));
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
    });
}

QString PreviewErrorView::titleText() const {
    return m_title->text();
}

// Reads what the failed load view currently says; this class puts no sentence into it, so whoever
// reports the failure does so through failure().
QString PreviewErrorView::messageText() const {
    return m_failure->text();
}

} // namespace orv
