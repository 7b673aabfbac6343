#pragma once

#include <QString>

class QWidget;

namespace orv {

// The search overlay closes on a pointer-down outside itself. Parts of the
// filter panel that stand out of its rows (the add menu, a calendar) carry
// the overlay's token, so that a press on them counts as inside.
void markTapGroup(QWidget* widget, const QString& token);
// Whether the widget or one of its ancestors carries the token.
bool isInTapGroup(const QWidget* widget, const QString& token);

} // namespace orv
