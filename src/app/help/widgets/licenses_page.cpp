/*
 * Lists the libraries and fonts the program ships with and shows the licence text of the chosen
 * one, read from the program's resources. The constructor builds the layout, fills the list from
 * shippedLicenses() and selects the first row, which sends the text through showEntry() and
 * licenseText() into the right-hand pane. A row number in the list is also the index into
 * shippedLicenses(), so the two must keep the same order and length. The button and the shortcuts
 * meet in goBack(), which hands over to the callback given by the page's creator.
 */
#include "app/help/widgets/licenses_page.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/build_settings.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

const QString kApache = QStringLiteral(":/orv/licenses/apache-2.0.txt");

} // namespace

const QList<ShippedLicense>& shippedLicenses() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. An empty notice means the resource is shown with nothing put before it.
    static const QList<ShippedLicense> licenses = {
        {QStringLiteral("Qt 6"), QStringLiteral("Copyright (C) The Qt Company Ltd. and other contributors."),
         QStringLiteral(":/orv/licenses/lgpl-3.0.txt")},
        {QStringLiteral("Qt 6 (GNU GPL, part of the LGPL terms)"), QStringLiteral(""),
         QStringLiteral(":/orv/licenses/gpl-3.0.txt")},
        {QStringLiteral("gRPC"), QStringLiteral("Copyright 2015 gRPC authors."), kApache},
        {QStringLiteral("Protocol Buffers"), QString(),
         QStringLiteral(":/orv/licenses/bsd-3-clause-protobuf.txt")},
        {QStringLiteral("Abseil"), QStringLiteral("Copyright The Abseil Authors."), kApache},
        {QStringLiteral("RE2"), QString(), QStringLiteral(":/orv/licenses/bsd-3-clause-re2.txt")},
        {QStringLiteral("c-ares"), QString(), QStringLiteral(":/orv/licenses/mit-c-ares.txt")},
        {QStringLiteral("OpenSSL"), QStringLiteral("Copyright (c) 1998-2023 The OpenSSL Project Authors."),
         kApache},
        {QStringLiteral("zlib"), QString(), QStringLiteral(":/orv/licenses/zlib.txt")},
        {QStringLiteral("Roboto"), QStringLiteral("Copyright 2011 Google Inc."), kApache},
        {QStringLiteral("Material Icons"), QStringLiteral("Copyright Google LLC."), kApache},
    };
    return licenses;
}

QString licenseText(const ShippedLicense& license) {
    QFile file(license.resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString body = QString::fromUtf8(file.readAll());
    return license.notice.isEmpty() ? body : license.notice + QStringLiteral("\n\n") + body;
}

LicensesPage::LicensesPage(const QString& versionLabel, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("licensesPage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 8, 24, 0);
    bar->setSpacing(8);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("licensesBackButton"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, &LicensesPage::goBack);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("licensesHeading"));
    bar->addWidget(m_back);
    bar->addWidget(m_heading, 1);
    m_root->addLayout(bar);

    // Escape and Alt+Left wherever the focus is on the page.
    auto* back = new QAction(this);
    back->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)});
    back->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QAction::triggered, this, &LicensesPage::goBack);
    // The parent alone doesn't make the shortcuts work: Qt listens for them only once the action
    // is added to a widget, and that widget sets the reach of the shortcut context.
    addAction(back);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(4);
    m_root->addLayout(column, 1);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("licensesLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    const QPixmap logo = productLogo();
    if (!logo.isNull())
        m_logo->setPixmap(logo.scaledToHeight(kLogoHeight * devicePixelRatioF(), Qt::SmoothTransformation));
    // Set with or without an image: when there is no logo the label still takes its 64 pixels, and
    // the labels below stay where they are.
    m_logo->setFixedHeight(kLogoHeight);
    column->addSpacing(kLogoMargin);
    column->addWidget(m_logo);
    column->addSpacing(kLogoMargin);

    m_name = new QLabel(QStringLiteral("Orvanta"), this);
    m_version = new QLabel(versionLabel, this);
    m_legal = new QLabel(QString::fromUtf8(build::legalLine), this);
    for (QLabel* label : {m_name, m_version, m_legal}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addSpacing(12);

    auto* panes = new QHBoxLayout();
    panes->setSpacing(12);
    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("licenseEntries"));
    m_entries->setFixedWidth(260);
    // One row per entry with no sorting, since showEntry() looks the entry up by its row number.
    for (const ShippedLicense& license : shippedLicenses())
        m_entries->addItem(license.name);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("licenseText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    panes->addWidget(m_entries);
    panes->addWidget(m_text, 1);
    column->addLayout(panes, 1);

    // Connected before the first selection: a filled list has no current row yet, so
    // setCurrentRow(0) changes it from -1 to 0 and the signal fills the text pane. The other way
    // round the pane would start empty.
    connect(m_entries, &QListWidget::currentRowChanged, this, &LicensesPage::showEntry);
    m_entries->setCurrentRow(0);

    // What depends on the theme or the language is set in here, not above. The function uses the
    // labels, the button and the text pane through their members, so it has to come after they are
    // made.
    bindUi(this, [this] {
        const ColorScheme& s = BuildContextX::colors(this);
        applyTextStyle(
            m_name,
            BuildContextX::textStyle(this, UITextRole::headline, UIRegion::content).withColor(s.onSurface));
        for (QLabel* label : {m_version, m_legal})
            applyTextStyle(label, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content)
                                      .withColor(s.onSurfaceVariant));
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        m_back->setIcon(materialIcon(QStringLiteral("arrow_back"), 24, toQColor(s.onSurface)));
        m_back->setToolTip(l10n.pick(u"Zurück", u"Back", u"Retour", u"Indietro"));
        m_heading->setText(l10n.pick(u"Lizenzen", u"Licenses", u"Licences", u"Licenze"));
        applyTextStyle(
            m_heading,
            BuildContextX::textStyle(this, UITextRole::title, UIRegion::content).withColor(s.onSurface));
        // Starting from the pane's own font keeps its size. The style hint leads Qt to a
        // fixed-width font where no family of the name below is installed.
        QFont mono = m_text->font();
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        m_text->setFont(mono);
    });
}

// Replaces the bar at the top of the layout; null just takes the old one away. The check for the
// same bar is needed because the old one is deleted at once, and the pointer about to be inserted
// would be dead.
void LicensesPage::setTitleBar(QWidget* titleBar) {
    if (titleBar == m_titleBar)
        return;
    delete m_titleBar;
    m_titleBar = titleBar;
    if (m_titleBar)
        m_root->insertWidget(0, m_titleBar);
}

// Does nothing when the page was made without a callback. Read no member after the call, as the
// page may be gone by then.
void LicensesPage::goBack() {
    // A copy: going back takes this page away.
    if (const std::function<void()> onBack = m_onBack)
        onBack();
}

// The list reports row -1 when nothing is selected; the pane then keeps the text it has.
void LicensesPage::showEntry(int row) {
    if (row < 0 || row >= shippedLicenses().size())
        return;
    m_text->setPlainText(licenseText(shippedLicenses().at(row)));
}

} // namespace orv
