#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "core/scope/app_scope.h"
#include "features/search/state/result_view_key.h"
#include "modules/document/models/document_model.h"

class QWidget;

namespace orv {

class AppLocalizations;

// The commands of the documents result view on the selected document or
// into the selected folder. Each reads what it needs when it runs, tells
// the user what is missing, asks where a dialog belongs to it and hands
// the work to the document actions. The object belongs to the view: once the
// view is gone no command goes on and nothing more is shown.
class DocumentResultCommands : public QObject {
    Q_OBJECT

public:
    DocumentResultCommands(AppScope& scope, QWidget* view);

    void _cmdOpenSelected();
    void _cmdAddSelected();
    // Uploads the files one after the other into the folder; a file whose
    // name is unusable or that cannot be read is told and skipped.
    void _importFiles(const QStringList& paths, int folderId, int tenantId);
    // Files dropped on the view: imported into the selected folder.
    void dropFiles(const QStringList& paths);
    void _cmdCreateEmptyDocument();
    void _cmdCreateDocumentFromTemplate();
    void _cmdInProgress();
    void _cmdCopySelected();
    void _cmdRenameSelected();
    void _cmdDeleteSelected();
    void _cmdDownloadSelected();
    void _cmdToggleWebVisibilitySelected();
    void _cmdCopySelectedDocumentDownloadLink();
    void _cmdOpenLocalDocumentLocation();

    // The texts the commands show, in the user's language.
    static QString noDocumentText(const AppLocalizations& l10n);
    static QString noFolderText(const AppLocalizations& l10n);
    static QString selectTargetFolderText(const AppLocalizations& l10n);
    static QString selectFolderText(const AppLocalizations& l10n);
    static QString targetFolderUnavailableText(const AppLocalizations& l10n);
    static QString uploadFailedText(const QString& fileName, const AppLocalizations& l10n);

private:
    enum class Channel { info, warning, error, errorBus };
    // What a command needs of the folder.
    enum class FolderNeed { none, anyKey, folder };

    struct Inputs {
        int tenantId = 0;
        std::optional<DocumentModel> document;
        std::optional<ResultViewKey> folder;
    };

    const AppLocalizations& l10n() const;
    void tell(Channel channel, const QString& text) const;
    bool viewShown() const;
    std::optional<int> tenantId() const;
    std::optional<ResultViewKey> folderKey(int tenantId) const;
    bool folderWritable(int tenantId) const;

    // The inputs of a command, or none after telling what is missing (or,
    // with endsWhenGone, silently when the view is no longer shown).
    std::optional<Inputs> inputs(std::optional<Channel> needsDocument, FolderNeed folderNeed,
                                 std::optional<Channel> folderChannel, const QString& folderText,
                                 bool endsWhenGone, bool changes);
    void importNext(QStringList paths, int folderId, int tenantId);

    AppScope& m_scope;
    QPointer<QWidget> m_view;
};

} // namespace orv
