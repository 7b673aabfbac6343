#pragma once

#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orv {

// How the preview pane shows a document: the file alone, as large as the
// pane allows, or smaller above the document's information.
enum class DocumentPreviewMode { large, details };

// What the file viewer shows for a content type and address.
enum class FileViewerKind { image, pdf, none };

// The decisions of the preview pane that need no widget.
class DocumentPreviewRules {
public:
    // At this window width or below the page's app bar carries the mode
    // buttons; above it the pane does.
    static constexpr int narrowWindowWidth = 600;
    // Width to height of an A4 page.
    static constexpr double a4Ratio = 0.707106781188095;
    // The details layout: column and preview widths, the height reserved
    // for the information below the preview, the preview's height range.
    static constexpr int detailsColumnWidth = 620;
    static constexpr int detailsPreviewWidth = 360;
    static constexpr int detailsReservedHeight = 260;
    static constexpr int detailsMinPreviewHeight = 180;
    static constexpr int detailsMaxPreviewHeight = 460;

    static bool showsModeButtonsInPane(int windowWidth) { return windowWidth > narrowWindowWidth; }

    // Images by content type in any letter case; PDFs by content type or
    // an address ending in ".pdf" in any letter case; nothing else.
    static FileViewerKind viewerKind(const QString& contentType, const QString& address);
    // Images and videos go in the rounded media frame, the rest on a page.
    // The test is case-sensitive: "Image/png" gets the page.
    static bool usesMediaFrame(const QString& contentType);
    // The highest preview of the details layout for the height available.
    static int detailsPreviewHeight(int availableHeight);
    // The address without its query and fragment: a preview address
    // carries a transfer ticket, which logs must not show.
    static QString addressForLog(const QString& address);
    // A time of the information panel: the instant in the application
    // zone as the locale's numeric date and 24-hour hours and minutes; "-"
    // when absent.
    static QString infoTime(const std::optional<QDateTime>& instant, const QLocale& locale);
};

} // namespace orv
