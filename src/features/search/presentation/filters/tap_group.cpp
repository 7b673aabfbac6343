/*
 * Stores a token as a dynamic property on a widget and finds it by walking up the parents.
 */
#include "features/search/presentation/filters/tap_group.h"

#include <QVariant>
#include <QWidget>

namespace orv {

namespace {
constexpr const char* kProperty = "orvTapGroup";
} // namespace

void markTapGroup(QWidget* widget, const QString& token) {
    if (widget && !token.isEmpty())
        widget->setProperty(kProperty, token);
}

bool isInTapGroup(const QWidget* widget, const QString& token) {
    // Unmarked widgets read as an empty string, which an empty token would match.
    if (token.isEmpty())
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kProperty).toString() == token)
            return true;
    }
    return false;
}

} // namespace orv
