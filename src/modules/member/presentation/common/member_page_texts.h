#pragma once

#include <functional>

#include <QString>

class QLabel;
class QWidget;

namespace orv {

class AppLocalizations;
class AppScope;

// The person page's own texts and the notice its parts share.
class MemberPageTexts {
public:
    static QString loadFailed(const AppLocalizations& l10n);

    // A centred label that keeps a notice in the current language.
    static QLabel* noticeLabel(QWidget* parent, std::function<QString(const AppLocalizations&)> text);
};

} // namespace orv
