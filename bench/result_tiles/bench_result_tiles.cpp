// The search result tiles' delegate painting 1,000 hits (persons,
// documents, appointments) row by row, against the plain styled delegate
// painting the same rows with the view's own item options. The two take
// turns over nine rounds after one untimed round, each figure the median
// of its side; "ratio:" is the tiles over the plain rows (target: at most
// 3).
// Timed on the wall clock: the user waits for the painted rows, the event
// loop's turns and any other thread's work included.

#include <cstdio>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include "core/time/app_time.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_tile/result_tile_delegate.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/models/result_appointment_model.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/ui_test_context.h"

using namespace orv;

namespace {

constexpr int kRows = 1000;
constexpr int kRounds = 9;

ResultEntry hitAt(int i) {
    switch (i % 3) {
    case 0: {
        PersonSummaryModel p;
        p.id = i;
        p.firstName = QStringLiteral("Anna");
        p.lastName = QStringLiteral("Muster %1").arg(i);
        if (i % 2)
            p.birthDate = AppTime::dateTime(1950 + i % 60, 1 + i % 12, 1 + i % 28);
        return ResultPersonModel::fromModel(p);
    }
    case 1: {
        DocumentModel d;
        d.id = i;
        d.name = QStringLiteral("Protokoll %1").arg(i);
        static const char* const kinds[] = {"pdf", "docx", "xlsx", "csv", "png", "zzz"};
        d.ext = QString::fromLatin1(kinds[i % 6]);
        return ResultDocumentModel::fromModel(d);
    }
    default: {
        AppointmentSummaryModel a;
        a.appointmentId = i;
        a.title = QStringLiteral("Sitzung %1").arg(i);
        a.start = AppTime::dateTime(2024, 1 + i % 12, 1 + i % 28, 8 + i % 10);
        a.end = a.start.addSecs(5400);
        return ResultAppointmentModel::fromModel(a);
    }
    }
}

// Exposes the view's own item options, so that both delegates paint with
// what the view would hand them.
class BenchView : public QListView {
public:
    QStyleOptionViewItem optionFor(const QModelIndex& index) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        option.rect.moveTop(0);
        return option;
    }
};

// Paints every row once into one row-sized image, in milliseconds.
double paintRows(BenchView& view, QAbstractItemDelegate& delegate) {
    view.setItemDelegate(&delegate);
    view.doItemsLayout();
    QImage image(view.viewport()->width(), 80, QImage::Format_ARGB32_Premultiplied);
    const auto start = bench::Clock::now();
    QPainter painter(&image);
    for (int row = 0; row < kRows; ++row) {
        const QModelIndex index = view.model()->index(row, 0);
        const QStyleOptionViewItem option = view.optionFor(index);
        image.fill(Qt::white);
        delegate.paint(&painter, option, index);
    }
    painter.end();
    return bench::millisSince(start);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    UiTestContext ui;

    QStandardItemModel model;
    for (int i = 0; i < kRows; ++i) {
        const ResultEntry hit = hitAt(i);
        auto* item = new QStandardItem(hit->name());
        item->setData(QVariant::fromValue(hit), ResultTileDelegate::kEntryRole);
        model.appendRow(item);
    }
    BenchView view;
    view.setModel(&model);
    view.resize(360, 600);
    view.show();

    ResultTileDelegate tiles;
    QStyledItemDelegate plain;
    // The untimed round loads fonts, icons and style caches.
    bench::Interleaved sides;
    sides.side("tile_rows_ms", [&] { return paintRows(view, tiles); }).side("plain_rows_ms", [&] {
        return paintRows(view, plain);
    });
    sides.run(kRounds);
    bench::Report report;
    report.count("rows", kRows);
    return report.ratioAtMost(3, sides, "tile_rows_ms", "plain_rows_ms", 2);
}
