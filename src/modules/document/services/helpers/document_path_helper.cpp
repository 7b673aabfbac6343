/*
 * Provides the folder for local document copies and turns loose names into file names a single
 * folder can hold. buildFileName joins a separate name and extension in steps and leaves the last
 * one to harden, while safeFileName takes a name that is already complete. The character rules
 * come from SafeFileName, to which the small wrappers pass their text.
 */
#include "modules/document/services/helpers/document_path_helper.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include "core/system/safe_file_name.h"

namespace orv {

namespace {

const QString fallbackName = SafeFileName::fallbackName();

// Runs of white space (Unicode spaces, tabs, line breaks) become one space.
QString collapseSpace(const QString& text) {
    return text.simplified();
}

QString replaceForbidden(const QString& text) {
    return SafeFileName::replaceForbidden(text);
}

bool isDotsOnly(const QString& text) {
    return SafeFileName::isDotsOnly(text);
}

QString harden(const QString& name) {
    return SafeFileName::harden(name);
}

} // namespace

Result<QString> DocumentPathHelper::getLocalDocumentsDirectory(const QString& applicationSupportRoot) {
    if (applicationSupportRoot.isEmpty())
        return Result<QString>::fail(QStringLiteral("Kein Anwendungsdatenordner bekannt."));
    const QString root = QDir(applicationSupportRoot).filePath(QLatin1String(rootFolderName));
    // mkpath also succeeds when the folder is already there, so repeated calls give the same path.
    if (!QDir().mkpath(root))
        return Result<QString>::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(root));
    return Result<QString>::ok(QDir::cleanPath(root));
}

std::optional<QString> DocumentPathHelper::fileNameFromPath(const QString& path) {
    // Empty parts are skipped, so "a\b\" still gives "b", and a path of backslashes alone gives
    // none.
    const QStringList pieces = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

QPair<QString, QString> DocumentPathHelper::splitFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No point gives -1 and a leading point gives 0; both keep the whole name as the base.
    // "a.tar.gz" splits into "a.tar" and "gz".
    if (dot <= 0)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

bool DocumentPathHelper::shouldSkipSystemFile(const QString& fileName) {
    const QString lower = fileName.toLower();
    return lower == u".ds_store" || lower == u"thumbs.db" || lower == u"desktop.ini" ||
           lower.startsWith(QStringLiteral("._"));
}

QString DocumentPathHelper::buildFileName(const std::optional<QString>& name,
                                          const std::optional<QString>& ext) {
    QString base = name ? name->trimmed() : QString();
    if (base.isEmpty())
        base = fallbackName;
    // White space first, so that a tab between words is a blank, not "_".
    base = replaceForbidden(collapseSpace(base));
    // Tested after the replacement, so that a name such as ".." ends as the fallback name.
    if (isDotsOnly(base))
        base = fallbackName;

    QString extension = ext ? ext->trimmed() : QString();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    extension = replaceForbidden(collapseSpace(extension));
    if (extension.isEmpty())
        return harden(base);
    // An extension the name already carries is not added again: "Plan.PDF" with "pdf" stays
    // "Plan.PDF".
    if (base.toLower().endsWith(QLatin1Char('.') + extension.toLower()))
        return harden(base);
    return harden(base + QLatin1Char('.') + extension);
}

QString DocumentPathHelper::safeFileName(const QString& fileName) {
    return SafeFileName::from(fileName);
}

} // namespace orv
