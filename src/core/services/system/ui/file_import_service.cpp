#include "core/services/system/ui/file_import_service.h"

#include <memory>

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace orv {

namespace {

bool allowed(const QString& file, const QStringList& extensions) {
    if (extensions.isEmpty())
        return true;
    const QString suffix = QFileInfo(file).suffix();
    return extensions.contains(suffix, Qt::CaseInsensitive);
}

} // namespace

QString FileImportService::nameFilter(const PickOptions& options) {
    QStringList patterns;
    for (const QString& ext : options.allowedExtensions)
        patterns.append(QStringLiteral("*.") + ext);
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    return QStringLiteral("%1 (%2)").arg(options.label, patterns.join(QLatin1Char(' ')));
}

void FileImportService::pickFiles(QWidget* parent, PickOptions options, QObject* context,
                                  Callback<std::optional<QStringList>> done) {
    auto* dialog = new QFileDialog(parent, options.label);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(options));

    // The answer goes out once: at the dialog's end, or with nullopt when the
    // dialog is destroyed without one (its parent window went away).
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto answer = [answered, guard, done](std::optional<QStringList> files) {
        if (*answered)
            return;
        *answered = true;
        deliver(guard, done, std::move(files));
    };
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answer, extensions = options.allowedExtensions](int result) {
                         if (result != QDialog::Accepted) {
                             answer(std::nullopt);
                             return;
                         }
                         // A typed file name can bypass the filter; the caller
                         // asked for these types only.
                         QStringList files;
                         for (const QString& f : dialog->selectedFiles()) {
                             if (allowed(f, extensions))
                                 files.append(f);
                         }
                         answer(files.isEmpty() ? std::nullopt : std::optional<QStringList>(files));
                     });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
    dialog->open();
}

void FileImportService::pickSingleFile(QWidget* parent, PickOptions options, QObject* context,
                                       Callback<std::optional<QString>> done) {
    pickFiles(parent, std::move(options), context, [done](std::optional<QStringList> files) {
        if (!files || files->isEmpty())
            done(std::nullopt);
        else
            done(files->first());
    });
}

} // namespace orv
