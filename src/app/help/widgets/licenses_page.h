#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace orv {

// A library or font the program ships with, and where its licence text
// lies among the resources.
struct ShippedLicense {
    QString name;
    QString notice;
    QString resource;
};

// The libraries and fonts of the program, in the order the page lists them.
const QList<ShippedLicense>& shippedLicenses();
// The text of a licence resource; empty when the build lacks it.
QString licenseText(const ShippedLicense& license);

// The licences page of the help menu: the program's name, version and
// logo with the legal line, the list of what it ships with, and the
// licence text of the entry chosen there (the first at start). It covers
// the whole window, so it brings the window's title bar and its own way
// back: the back button, Escape and Alt+Left all run onBack.
class LicensesPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLogoHeight = 64;
    static constexpr int kLogoMargin = 12;

    LicensesPage(const QString& versionLabel, std::function<void()> onBack = {}, QWidget* parent = nullptr);

    // Puts the window's title bar on top of the page; the page owns it.
    void setTitleBar(QWidget* titleBar);
    QWidget* titleBar() const { return m_titleBar; }
    QToolButton* backButton() const { return m_back; }
    QLabel* heading() const { return m_heading; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* logo() const { return m_logo; }
    QLabel* legalLabel() const { return m_legal; }
    QListWidget* entries() const { return m_entries; }
    QPlainTextEdit* text() const { return m_text; }

private:
    void showEntry(int row);
    void goBack();

    std::function<void()> m_onBack;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_titleBar = nullptr;
    QToolButton* m_back = nullptr;
    QLabel* m_heading = nullptr;

    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_legal = nullptr;
    QListWidget* m_entries = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace orv
