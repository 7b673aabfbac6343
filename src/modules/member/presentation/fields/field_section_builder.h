#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "modules/member/services/field_sections.h"
#include "modules/member/services/field_values.h"
#include "modules/member/state/members_main_state.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orv {

class FieldBuilder;

// One section of the stacked form: a header with the separator's label in
// 16-px text that opens and closes it, then its fields.
class FieldSectionTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTitlePixelSize = 16;

    FieldSectionTile(const QString& title, bool expanded, QWidget* parent = nullptr);

    QString title() const;
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton* header() const { return m_header; }
    QLabel* titleLabel() const { return m_title; }
    QWidget* body() const { return m_body; }
    void addField(FieldBuilder* field);
    const QList<FieldBuilder*>& fields() const { return m_fields; }

private:
    void showArrow();

    QToolButton* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_arrow = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
    QList<FieldBuilder*> m_fields;
    bool m_expanded = false;
};

// A tenant's form stacked for a narrow screen: the fields one under
// another in reading order, in collapsible sections that start at the
// separators (only the first open), or in one plain column when the form
// has none. Read-only, like the grid. Equal cells and values given again
// keep the built fields; other values for the same cells only refill them.
class FieldSectionBuilder : public QWidget {
    Q_OBJECT

public:
    explicit FieldSectionBuilder(QWidget* parent = nullptr);

    void setFields(const QList<ResolvedViewFieldModel>& cells, const FieldValueMap& values,
                   const TxtMap& txtMap);

    const FieldSections& arrangement() const { return m_sections; }
    // The tiles of a form with separators, in order; empty for a plain one.
    const QList<FieldSectionTile*>& tiles() const { return m_tiles; }
    // Every field shown, in order (the plain column or the sections' fields).
    const QList<FieldBuilder*>& fields() const { return m_fields; }

private:
    void rebuild();

    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_holder;
    QList<ResolvedViewFieldModel> m_cells;
    FieldValueMap m_values;
    TxtMap m_txtMap;
    FieldSections m_sections;
    QList<FieldSectionTile*> m_tiles;
    QList<FieldBuilder*> m_fields;
    bool m_built = false;
};

} // namespace orv
