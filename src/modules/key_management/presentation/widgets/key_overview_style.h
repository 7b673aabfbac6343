#pragma once

#include <optional>

#include <QLabel>

#include "core/components/widgets/load_state_view.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/color_super_utils.h"
#include "modules/key_management/services/export/key_pdf_service.h"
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

// The view of a screen's loaded data, with the module's sentence for a
// failed load.
inline LoadStateView* keyLoadStateView(AppScope& scope, QWidget* parent) {
    return new LoadStateView(scope, &keyManagementLoadFailed, parent);
}

// What state calls for, as LoadStateView::settle shows it, with a failure's
// why in the module's words; answers the value, else null.
template <class T> const T* settleKeyLoad(LoadStateView* view, const AsyncValue<T>& state) {
    if (state.hasError()) {
        view->showFailure(keyManagementLoadFailure(BuildContextX::l10n(view), state.failure()));
        return nullptr;
    }
    return view->settle(state);
}

} // namespace orv
