#pragma once

#include <functional>

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace orv {

class AppLocalizations;

// The parts the rights and share screens have in common: a centred text in
// the content's body style and the close button of a dialog header.
namespace RightsDialogParts {
QLabel* centredText(QWidget* parent, std::function<QString(const AppLocalizations&)> text);
QToolButton* closeButton(QWidget* parent, std::function<void()> clicked);
} // namespace RightsDialogParts

} // namespace orv
