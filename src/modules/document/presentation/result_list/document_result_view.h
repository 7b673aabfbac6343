#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "features/search/models/result_model.h"
#include "modules/document/state/result_list/document_context_menu_data_source.h"

class QLabel;
class QVariantAnimation;

namespace orv {

class ActiveTenantIdNotifier;
class AppLocalizations;
class DocumentMainCommandBarHolder;
class DocumentResultCommands;
class DocumentResultListSelection;
class DocumentSelectedGroupKey;
class FailedLoadView;
class LoadStateView;
class InsideResultView;
class SearchInputNotifier;
class SelectedFolderResultList;
class StateHolder;

// The result pane of the documents tab for the active tenant: the
// documents of the folder selected in the tree, or the hits of a committed
// documents search, with a row menu, rows that drag onto the tree and a
// drop zone for files from the desktop. It wires the main command bar's
// controller to the document commands once per controller, and on the
// desktop moves the location between the folder list and the selected
// document's page.
class DocumentResultView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBorderAnimationMs = 120;
    static constexpr double kBorderWidth = 1.5;
    static constexpr double kBorderRadius = 8;
    static constexpr double kBorderOpacity = 0.7;

    explicit DocumentResultView(AppScope& scope, QWidget* parent = nullptr);
    ~DocumentResultView() override;

    enum class Showing { waiting, selectFolder, message, failure, list };
    Showing showing() const;
    // The text of the select-folder or message page.
    QString messageText() const;
    // The failed load of the folder's documents or of the search's hits,
    // in place of the list.
    FailedLoadView* failure() const;
    // The failed load said, in place of the list or above it; empty when
    // none shows.
    QString failureText() const;
    // Null until a list was shown.
    InsideResultView* resultView() const { return m_view; }
    DocumentResultCommands& commands() const { return *m_commands; }
    // True while files from the desktop hover over the pane.
    bool isDragging() const { return m_dragging; }
    // How far the drop border has faded in (0 to 1).
    double borderOpacity() const { return m_border; }

    // The row menu's choice on an entry (none: the pane's empty space).
    void onContextAction(const std::optional<ResultEntry>& item, DocumentListContextAction action);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followTenant();
    void followSearch();
    void showState();
    void show(Showing showing, const QString& text = {});
    void showFailure(bool search, const Failure& failure);
    void wireCommandBar();
    void onTap(const ResultEntry& entry);
    void onDoubleTap(const ResultEntry& entry);
    void selectionChanged();
    void folderChanged();
    // Moves the location to the selection; with tellUnknown a document
    // without extension is told and the location stays.
    void followSelection(bool tellUnknown);
    bool showsFolderData() const;
    void setDragging(bool dragging);

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    const bool m_desktop;
    DocumentResultCommands* m_commands;
    std::unique_ptr<SelectedFolderResultList> m_selected;
    Watch<DocumentSelectedGroupKey> m_folderKey;
    QPointer<DocumentResultListSelection> m_selection;
    QPointer<SearchInputNotifier> m_search;
    Watch<DocumentMainCommandBarHolder> m_holder;
    QPointer<QObject> m_wired;

    // Which load failed: the folder's documents or the search.
    bool m_searchFailed = false;
    LoadStateView* m_state;
    QLabel* m_message;
    InsideResultView* m_view = nullptr;
    Showing m_showing = Showing::waiting;
    bool m_dragging = false;
    double m_border = 0;
    QVariantAnimation* m_borderFade;
};

} // namespace orv
