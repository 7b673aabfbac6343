/*
 * Opens a file dialog without blocking and turns its end into one call of the caller's callback.
 * The pick methods set up the dialog and give openPicker a function that reads the selection and
 * may reject it with nullopt. openPicker handles the dialog's lifetime, the single answer and the
 * return of keyboard focus. A rejected selection therefore looks to the caller just like a
 * cancelled dialog.
 */
#include "core/services/system/ui/file_import_service.h"

#include <memory>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace orv {

namespace {

bool allowed(const QString& file, const QStringList& extensions) {
    if (extensions.isEmpty())
        return true;
    // Just the part after the last dot counts: "scan.tar.gz" is tested as "gz", and "LOGO.PNG"
    // matches "png".
    const QString suffix = QFileInfo(file).suffix();
    return extensions.contains(suffix, Qt::CaseInsensitive);
}

// Shows the dialog window-modal without blocking. done gets read()'s answer
// once: at the dialog's end, or nullopt when it was cancelled or destroyed
// without one (its parent window went away).
template <class T>
void openPicker(QFileDialog* dialog, QObject* context, Callback<std::optional<T>> done,
                std::function<std::optional<T>(const QFileDialog&)> read) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer function is copied into two connections below, so the flag is shared between the
    // copies. With a bool per copy, a normal close would answer twice: at finished, and again when
    // WA_DeleteOnClose destroys the dialog.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto answer = [answered, guard, done = std::move(done)](std::optional<T> value) {
        if (*answered)
            return;
        *answered = true;
        deliver(guard, done, std::move(value));
    };
    // The keyboard goes back where it was. Left to Qt, the window, once
    // active again, hands it to its first widget (the search field) when
    // the focused one was moved while the dialog was up.
    const QPointer<QWidget> previous = QApplication::focusWidget();
    // The selection is read only after acceptance, while the dialog still exists. Focus goes back
    // before the answer is handed on, so a focus change made by done comes later and is kept.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answer, previous, read = std::move(read)](int result) {
                         // previous is null when no widget had the focus or when it was deleted
                         // meanwhile; a hidden or disabled one is left alone.
                         if (previous && previous->isVisible() && previous->isEnabled()) {
                             previous->activateWindow();
                             previous->setFocus(Qt::OtherFocusReason);
                         }
                         answer(result == QDialog::Accepted ? read(*dialog) : std::nullopt);
                     });
    // Covers a dialog that dies without finished. By then its QFileDialog part is already gone, so
    // this function must not touch the dialog. After a normal end it runs too, and the flag makes
    // it do nothing.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
    dialog->open();
}

} // namespace

QString FileImportService::nameFilter(const PickOptions& options) {
    QStringList patterns;
    for (const QString& ext : options.allowedExtensions)
        patterns.append(QStringLiteral("*.") + ext);
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    // Both texts go into one arg() call, which replaces in a single pass, so a "%2" inside the
    // label stays as it is. Without extensions the label "Bilder" gives "Bilder (*)".
    return QStringLiteral("%1 (%2)").arg(options.label, patterns.join(QLatin1Char(' ')));
}

void FileImportService::pickFiles(QWidget* parent, PickOptions options, QObject* context,
                                  Callback<std::optional<QStringList>> done) {
    auto* dialog = new QFileDialog(parent, options.label);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(options));
    openPicker<QStringList>(dialog, context, std::move(done),
                            [extensions = options.allowedExtensions](const QFileDialog& d) {
                                // A typed file name can bypass the filter; the
                                // caller asked for these types only.
                                QStringList files;
                                for (const QString& f : d.selectedFiles()) {
                                    // Files are dropped one by one: with "pdf" allowed, "a.pdf"
                                    // and "b.txt" yield just "a.pdf". If none remains, the result
                                    // is nullopt, not an empty list.
                                    if (allowed(f, extensions))
                                        files.append(f);
                                }
                                return files.isEmpty() ? std::nullopt : std::optional<QStringList>(files);
                            });
}

void FileImportService::pickDirectory(QWidget* parent, DirectoryPickOptions options, QObject* context,
                                      Callback<std::optional<QString>> done) {
    auto* dialog = new QFileDialog(parent, options.label);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (options.acceptLabel)
        dialog->setLabelText(QFileDialog::Accept, *options.acceptLabel);
    openPicker<QString>(dialog, context, std::move(done), [](const QFileDialog& d) -> std::optional<QString> {
        // A typed name may be a file, or a folder that does not exist.
        const QStringList chosen = d.selectedFiles();
        // The size test comes first because first() must not be called on an empty list.
        if (chosen.size() != 1 || !QFileInfo(chosen.first()).isDir())
            return std::nullopt;
        return QFileInfo(chosen.first()).absoluteFilePath();
    });
}

void FileImportService::pickSaveFile(QWidget* parent, PickOptions options, const QString& proposedName,
                                     QObject* context, Callback<std::optional<QString>> done) {
    auto* dialog = new QFileDialog(parent, options.label);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(options));
    dialog->selectFile(proposedName);
    openPicker<QString>(dialog, context, std::move(done), [](const QFileDialog& d) -> std::optional<QString> {
        const QStringList chosen = d.selectedFiles();
        // The path is not checked for existence, since the file to save is usually new.
        if (chosen.size() != 1)
            return std::nullopt;
        return chosen.first();
    });
}

void FileImportService::pickSingleFile(QWidget* parent, PickOptions options, QObject* context,
                                       Callback<std::optional<QString>> done) {
    // Goes through pickFiles, so the extension check and the context guard apply here as well.
    // When several files are chosen, the first one is delivered.
    pickFiles(parent, std::move(options), context, [done](std::optional<QStringList> files) {
        if (!files || files->isEmpty())
            done(std::nullopt);
        else
            done(files->first());
    });
}

} // namespace orv
