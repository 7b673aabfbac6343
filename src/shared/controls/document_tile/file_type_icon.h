#pragma once

#include <QString>
#include <QStringView>

namespace orv {

// The 24 px icon of a file type, picked by extension.
struct FileTypeIcon {
    QString name; // the image's file name, e.g. "word.png"

    // Takes an extension or type as typed: blanks around it, dots and
    // letter case do not count. Unknown and empty types get "file.png".
    static FileTypeIcon fromType(QStringView type);

    // Where the image lives among the resources; QIcon and QPixmap load it
    // from there (QIcon also finds the @2x variant).
    QString resourcePath() const;

    bool operator==(const FileTypeIcon&) const = default;
};

} // namespace orv
