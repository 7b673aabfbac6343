#pragma once

#include <functional>

#include "core/components/widgets/list_tile_row.h"
#include "features/search/models/result_model.h"
#include "shared/controls/document_tile/widgets/document_tile.h"

class QVariantAnimation;

namespace orv {

// A person hit: person icon, name, birth date.
class PersonResultTile : public ListTileRow {
    Q_OBJECT

public:
    PersonResultTile(const ResultTileContent& content, std::function<void()> onTap,
                     QWidget* parent = nullptr);
};

// A document hit: the document row with the file-type icon of its kind.
class DocumentResultTile : public DocumentTile {
    Q_OBJECT

public:
    DocumentResultTile(const ResultTileContent& content, std::function<void()> onTap,
                       QWidget* parent = nullptr);
};

// An appointment hit: event icon, name, period.
class AppointmentResultTile : public ListTileRow {
    Q_OBJECT

public:
    AppointmentResultTile(const ResultTileContent& content, std::function<void()> onTap,
                          QWidget* parent = nullptr);
};

// One hit in a short list of hits: the tile of its kind on a rounded
// background that is tinted with the primary colour while selected. Long
// lists draw through ResultTileDelegate instead.
class ResultTileBuilder : public QWidget {
    Q_OBJECT

public:
    static constexpr int kChangeMs = 120;
    static constexpr double kSelectedOpacity = 0.12;

    struct Params {
        ResultEntry result;
        std::function<void()> onTap{};
        bool selected = false;
    };

    explicit ResultTileBuilder(Params params, QWidget* parent = nullptr);

    const ResultEntry& result() const { return m_result; }
    // The tile shown: one of the three tiles or a plain ListTileRow.
    ListTileRow* tile() const { return m_tile; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // 0 plain … 1 fully tinted, in between while the change runs.
    qreal selectionProgress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultEntry m_result;
    ListTileRow* m_tile = nullptr;
    bool m_selected = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace orv
