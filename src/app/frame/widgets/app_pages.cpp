#include "app/frame/widgets/app_pages.h"

#include <QLabel>

#include "app/frame/widgets/router_view.h"

namespace orv {

void registerAppPages(RouterView& view, AppScope&) {
    // Routes whose pages are still to come show their name.
    view.setFallbackBuilder([](const RouteMatch& match, QWidget* parent) {
        auto* label = new QLabel(match.route.name, parent);
        label->setAlignment(Qt::AlignCenter);
        return label;
    });
}

} // namespace orv
