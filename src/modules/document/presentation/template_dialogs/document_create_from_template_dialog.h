#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_model.h"
#include "modules/document/state/document_providers.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class FailedLoadView;
class LoadStateView;

class AppTextField;
class ElidedLabel;

// Where a document made from a template goes: the templates come from the
// root folder, the document lands in the target folder.
struct TemplateDocumentTarget {
    int rootFolderId = 0;
    int targetFolderId = 0;
    int tenantId = 0;
};

// Two steps: choose one of the root folder's templates, then name the new
// document; the server makes it. The dialog closes itself only once the
// server created the document, or when the user closes it (an answer that
// comes later then touches nothing).
class DocumentCreateFromTemplateDialog {
public:
    // closed runs once the dialog is gone, while screen lives.
    static void show(QWidget* screen, AppScope& scope, const TemplateDocumentTarget& target,
                     Callback<Unit> closed = {});
};

// The dialog's content and state.
class DocumentCreateFromTemplateContent : public QWidget {
    Q_OBJECT

public:
    DocumentCreateFromTemplateContent(AppScope& scope, TemplateDocumentTarget target,
                                      std::function<void()> close, QWidget* parent = nullptr);

    int step() const { return m_step; }
    bool isCreating() const { return m_creating; }
    const std::optional<DocumentModel>& selectedTemplate() const { return m_selected; }
    void selectTemplate(const DocumentModel& document);

    // The parts the user works with (tests drive them).
    QLabel* stepLabel() const { return m_stepLabel; }
    QLabel* listMessage() const { return m_listMessage; }
    // Why the templates did not load, with "Erneut versuchen", in place of
    // them.
    FailedLoadView* listFailure() const;
    QList<QRadioButton*> templateRadios() const { return m_radios; }
    AppTextField* nameField() const { return m_nameField; }
    QLabel* nameSuffix() const { return m_suffix; }
    QToolButton* closeButton() const { return m_close; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* createButton() const { return m_create; }

    // The template's extension with one leading dot; empty without one.
    static QString extensionSuffix(const std::optional<QString>& extension);

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    void showTemplates();
    void setStep(int step);
    void create();
    void refresh();
    void restyleRows();

    AppScope& m_scope;
    TemplateDocumentTarget m_target;
    std::function<void()> m_closeDialog;
    Watch<TemplatesByRootFolder> m_templates;
    QList<DocumentModel> m_shown;

    bool m_creating = false;
    int m_step = 0;
    std::optional<DocumentModel> m_selected;

    QLabel* m_stepLabel = nullptr;
    QToolButton* m_close = nullptr;
    LoadStateView* m_templateStep = nullptr;
    QWidget* m_templateList = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QLabel* m_listMessage = nullptr;
    QList<QWidget*> m_rows;
    QList<QRadioButton*> m_radios;
    QButtonGroup* m_group = nullptr;
    QWidget* m_nameStep = nullptr;
    ElidedLabel* m_chosenTitle = nullptr;
    AppTextField* m_nameField = nullptr;
    QLabel* m_suffix = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace orv
