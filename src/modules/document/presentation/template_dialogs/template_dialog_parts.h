#pragma once

class QString;
class QToolButton;
class QWidget;

namespace orv {

class AppLocalizations;

// What the two template dialogs share: a 1-pixel divider in the outline
// colour and a header icon button with its tooltip (none: without).
namespace TemplateDialogParts {
QWidget* divider(QWidget* parent);
QToolButton* iconButton(QWidget* parent, const QString& icon, QString (*tooltip)(const AppLocalizations&));
} // namespace TemplateDialogParts

} // namespace orv
