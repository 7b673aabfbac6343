#pragma once

#include <optional>

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/color_super_utils.h"
#include "modules/key_management/services/key_overview_rows.h"

namespace orv {

// A text of the key overviews: a role of the content region, in colour (the
// surface text colour when none) at opacity, optionally at another size or
// weight.
struct KeyOverviewText {
    UITextRole role = UITextRole::body;
    double opacity = 1.0;
    std::optional<Argb> color{};
    std::optional<double> pixelSize{};
    std::optional<int> weight{};
    bool italic = false;
};

inline void applyKeyOverviewText(QLabel* label, const KeyOverviewText& text) {
    TextStyle style = BuildContextX::textStyle(label, text.role, UIRegion::content);
    style.color = argbWithOpacity(text.color.value_or(BuildContextX::colors(label).onSurface), text.opacity);
    if (text.pixelSize)
        style.fontSize = *text.pixelSize;
    if (text.weight)
        style.fontWeight = *text.weight;
    applyTextStyle(label, style);
    if (text.italic) {
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
    }
}

// The status labels of both overviews in the language of the screens.
inline KeyStatusLabels keyStatusLabels(const AppLocalizations& l) {
    return {l.pick(u"Ausgeliehen", u"Lent out", u"Prêté", u"In prestito"),
            l.pick(u"Zurückgegeben", u"Returned", u"Restitué", u"Restituito")};
}

// A centred notice of the overviews (an empty list, a section not yet
// offered).
inline QLabel* keyOverviewNotice(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The icon above an empty state's notice: a glyph of the program's icon
// font, 48 px at 30 % of the text colour, centred. Drawn again by
// applyKeyOverviewIcon on every theme change.
inline QLabel* keyOverviewIcon(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("iconName", name);
    return label;
}

inline void applyKeyOverviewIcon(QLabel* label) {
    label->setPixmap(materialIconPixmap(
        label->property("iconName").toString(), 48,
        toQColor(argbWithOpacity(BuildContextX::colors(label).onSurface, 0.3)), label->devicePixelRatioF()));
}

// A screen's first two pages: a centred progress indicator while its data
// loads, then the view that shows a failure and offers to load again.
// Returns that view.
inline FailedLoadView* addKeyLoadingPages(QStackedWidget* pages, AppScope& scope) {
    auto* loading = new QWidget(pages);
    auto* progress = new QProgressBar(loading);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(120);
    (new QVBoxLayout(loading))->addWidget(progress, 0, Qt::AlignCenter);
    pages->addWidget(loading);
    auto* error = new FailedLoadView(scope, pages);
    pages->addWidget(error);
    return error;
}

} // namespace orv
