#pragma once

#include <functional>

#include <QHash>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/templates/template_dialog_rules.h"
#include "modules/document/state/document_providers.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orv {

class FailedLoadView;
class LoadStateView;

class AppDialog;
class ListTileRow;

// The root folder a template lives in, and its tenant.
struct TemplateShareTarget {
    int rootFolderId = 0;
    int tenantId = 0;
};

// The further root folders a template is offered in: the user ticks them
// and saves the whole list. While the save runs nothing reacts; a success
// closes the dialog, a refusal keeps it with the user's ticks.
class TemplateShareContent : public QWidget {
    Q_OBJECT

public:
    TemplateShareContent(AppScope& scope, TemplateShareTarget target, DocumentModel document,
                         std::function<void()> close, QWidget* parent = nullptr);

    void _toggle(int rootFolderId, bool selected);
    void _save();

    bool isSaving() const { return m_saving; }
    const TemplateShareSelection& selection() const { return m_selection; }

    // The parts the user works with (tests drive them).
    ListTileRow* row(int rootFolderId) const { return m_rows.value(rootFolderId); }
    QCheckBox* box(int rootFolderId) const { return m_boxes.value(rootFolderId); }
    QList<int> shownRootFolders() const { return m_shownIds; }
    QLabel* countLabel() const { return m_count; }
    QLabel* listMessage() const { return m_listMessage; }
    // Why the list did not load, with "Erneut versuchen", in place of it.
    FailedLoadView* stateMessage() const;
    QToolButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    void showList();
    void rebuildRows(const QList<TemplateRootFolderAssignment>& entries);
    void refresh();
    void restyleRow(int rootFolderId, bool animate);

    AppScope& m_scope;
    TemplateShareTarget m_target;
    DocumentModel m_document;
    std::function<void()> m_closeDialog;
    Watch<TemplateRootFolderAssignments> m_assignments;
    TemplateShareSelection m_selection;
    bool m_saving = false;

    LoadStateView* m_state = nullptr;
    QWidget* m_main = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QLabel* m_listMessage = nullptr;
    QList<int> m_shownIds;
    QHash<int, ListTileRow*> m_rows;
    QHash<int, QCheckBox*> m_boxes;
    QHash<int, double> m_rowAlpha; // the background's current share of the highlight
    QLabel* m_count = nullptr;
    QToolButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

class TemplateShareDialog {
public:
    // At most 560 x 640; closed runs once it is gone, while context lives.
    static AppDialog* show(QWidget* context, AppScope& scope, TemplateShareTarget target,
                           const DocumentModel& document, Callback<Unit> closed = {});
};

} // namespace orv
