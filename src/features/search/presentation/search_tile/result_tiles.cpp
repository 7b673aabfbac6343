/*
 * Builds the widget for one search hit and paints the tint that marks it as selected. tileFor
 * chooses the row from the hit's kind, and ResultTileBuilder wraps that row in a layout without
 * margins. setSelected moves m_progress between 0 and 1 through an animation whose steps ask for a
 * repaint, and paintEvent turns the current progress into the opacity of the background behind the
 * row.
 */
#include "features/search/presentation/search_tile/result_tiles.h"

#include <QBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/color_super_utils.h"
#include "features/search/presentation/search_tile/result_tile_delegate.h"

namespace orv {

namespace {

QIcon primaryIcon(const QWidget* context, const QString& name) {
    return materialIcon(name, ListTileRow::kIconSize, toQColor(BuildContextX::colors(context).primary));
}

// context is the parent handed to the tile's constructor: this runs while the arguments for the
// base class are evaluated, when the row itself does not exist yet and cannot be asked for its
// colours.
ListTileRow::Params iconRow(const QWidget* context, const QString& glyph, QString title, QString subtitle,
                            std::function<void()> onTap) {
    return {.region = UIRegion::resultView,
            .leadingKind = AppLeadingKind::icon,
            .icon = primaryIcon(context, glyph),
            .title = std::move(title),
            .subtitle = std::move(subtitle),
            .onTap = std::move(onTap)};
}

} // namespace

PersonResultTile::PersonResultTile(const ResultTileContent& content, std::function<void()> onTap,
                                   QWidget* parent)
    : ListTileRow(
          iconRow(parent, QStringLiteral("person"), content.title, content.subtitle, std::move(onTap)),
          parent) {}

DocumentResultTile::DocumentResultTile(const ResultTileContent& content, std::function<void()> onTap,
                                       QWidget* parent)
    : DocumentTile(DocumentTile::Params{.title = content.title,
                                        .subtitle = content.subtitle,
                                        .fileType = content.fileType,
                                        .onTap = std::move(onTap)},
                   parent) {}

AppointmentResultTile::AppointmentResultTile(const ResultTileContent& content, std::function<void()> onTap,
                                             QWidget* parent)
    : ListTileRow(iconRow(parent, QStringLiteral("event"), content.title, content.subtitle, std::move(onTap)),
                  parent) {}

namespace {

// Each call takes exactly one path, so onTap is moved once. A plain hit leaves the switch and gets
// the generic row without an icon.
ListTileRow* tileFor(const ResultTileContent& content, std::function<void()> onTap, QWidget* parent) {
    switch (content.kind) {
    case ResultTileContent::Kind::person:
        return new PersonResultTile(content, std::move(onTap), parent);
    case ResultTileContent::Kind::document:
        return new DocumentResultTile(content, std::move(onTap), parent);
    case ResultTileContent::Kind::appointment:
        return new AppointmentResultTile(content, std::move(onTap), parent);
    case ResultTileContent::Kind::plain:
        break;
    }
    return new ListTileRow({.region = UIRegion::search,
                            .title = content.title,
                            .subtitle = content.subtitle,
                            .onTap = std::move(onTap)},
                           parent);
}

} // namespace

// Progress starts at its end value, so a tile created as selected is tinted from its first paint,
// without an animation.
ResultTileBuilder::ResultTileBuilder(Params params, QWidget* parent)
    : QWidget(parent), m_result(std::move(params.result)), m_selected(params.selected),
      m_progress(params.selected ? 1 : 0) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A tile needs a callback to be tappable at all; one without a caller's
    // callback still reacts, it just does nothing.
    std::function<void()> onTap = params.onTap ? std::move(params.onTap) : [] {};
    // Reads the hit from m_result because params.result was already moved from in the initialiser
    // list.
    m_tile = tileFor(m_result->tileContent(BuildContextX::l10n(this)), std::move(onTap), this);
    layout->addWidget(m_tile);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kChangeMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

void ResultTileBuilder::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Must stop before m_progress is set below; a run still going would overwrite the value with
    // its next step.
    m_animation->stop();
    const qreal target = selected ? 1 : 0;
    // Nobody would see the change on a hidden tile, so it jumps to the end value.
    if (!isVisible()) {
        m_progress = target;
        update();
        return;
    }
    // Starts from the present progress, so a reversal midway does not jump: deselecting at 0.4
    // runs from 0.4 down to 0.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ResultTileBuilder::paintEvent(QPaintEvent*) {
    if (m_progress <= 0)
        return;
    QPainter p(this);
    // The opacity grows with progress: halfway it is 0.12 * 0.5 = 0.06. Child widgets paint after
    // their parent, so the tint stays behind the row.
    paintTileBackground(
        p, QRectF(rect()),
        toQColor(argbWithOpacity(BuildContextX::colors(this).primary, kSelectedOpacity * m_progress)));
}

} // namespace orv
