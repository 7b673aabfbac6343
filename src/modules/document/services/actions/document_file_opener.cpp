/*
 * Decides which working copies may be handed to the system's default application and gives open
 * results stable names. The two providers are placeholders for platform parts: reading either
 * before the module has registered its own throws a ScopeError.
 */
#include "modules/document/services/actions/document_file_opener.h"

#include <QFileInfo>
#include <QSet>

#include "core/scope/app_scope.h"

namespace orv {

// Every enumerator has its own case. The return after the switch catches a value outside the enum,
// such as one cast from an integer, and reports it as "error".
QString documentOpenResultKindName(DocumentOpenResultKind kind) {
    switch (kind) {
    case DocumentOpenResultKind::done:
        return QStringLiteral("done");
    case DocumentOpenResultKind::noAppToOpen:
        return QStringLiteral("noAppToOpen");
    case DocumentOpenResultKind::fileNotFound:
        return QStringLiteral("fileNotFound");
    case DocumentOpenResultKind::permissionDenied:
        return QStringLiteral("permissionDenied");
    case DocumentOpenResultKind::blockedType:
        return QStringLiteral("blockedType");
    case DocumentOpenResultKind::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

// An allow list: an ending that is not named here is refused, and so is a file without one, since
// its suffix is empty. Matching is done in lower case, so "Plan.DOCX" passes as "docx". New
// entries must be lower case to match at all.
bool isOpenableDocumentFile(const QString& path) {
    static const QSet<QString> allowed{
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("docm"), QStringLiteral("dot"),
        QStringLiteral("dotx"), QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("xlsm"),
        QStringLiteral("xlt"),  QStringLiteral("xltx"), QStringLiteral("csv"),  QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("pot"),  QStringLiteral("potx"), QStringLiteral("odt"),
        QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("rtf"),  QStringLiteral("txt"),
        QStringLiteral("pdf"),  QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("tif"),  QStringLiteral("tiff")};
    // suffix(): after the last dot, so "x.pdf.exe" is an exe.
    return allowed.contains(QFileInfo(path).suffix().toLower());
}

// Throws where the save dialog falls back to a silent default, so a forgotten registration shows
// at the first read.
const Provider<DocumentFileOpener> documentFileOpenerProvider{
    QStringLiteral("documentFileOpenerProvider"), [](AppScope&) -> std::unique_ptr<DocumentFileOpener> {
        throw ScopeError("documentFileOpenerProvider: the documents module registers the file opener");
    }};

const Provider<FileManagerLauncher> documentFolderLauncherProvider{
    QStringLiteral("documentFolderLauncherProvider"), [](AppScope&) -> std::unique_ptr<FileManagerLauncher> {
        throw ScopeError("documentFolderLauncherProvider: the documents module registers the launcher");
    }};

} // namespace orv
