/*
 * Freezes a table's first column by laying a second view over its left edge. Attach gives that
 * view the table's model and selection and hides every other column. UpdateGeometry sizes and
 * places the view over the table. Signal links keep column 0's width and the vertical scroll
 * position the same in both views, and an event filter on the table and its viewport re-places the
 * overlay when they resize or show.
 */
#include "uFrozenColumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// The overlay is a child of the table, so it draws over the table; this object is owned by the
// table too.
TFrozenColumn::TFrozenColumn(QTableView *table) : QObject(table), m_table(table), m_frozen(new QTableView(table))
{
    m_frozen->setObjectName(QStringLiteral("frozenColumn"));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same scroll mode makes scroll bar values mean the same position in both views.
    m_frozen->setVerticalScrollMode(table->verticalScrollMode());
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setEditTriggers(table->editTriggers());
    m_frozen->setSelectionBehavior(table->selectionBehavior());
    m_frozen->setShowGrid(table->showGrid());
    m_frozen->setWordWrap(table->wordWrap());
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    // Drawn over the table's viewport, below its scroll bars.
    m_frozen->stackUnder(table->verticalScrollBar());
    Attach();

    // Only column 0's width is mirrored, as that is the only column the overlay shows.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0) {
            m_frozen->setColumnWidth(0, size);
            UpdateGeometry();
        }
    });
    // Scrolling either view scrolls the other. Setting a scroll bar to the value it already has
    // emits nothing, so the two links stop after one round.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_table->verticalScrollBar(),
            &QScrollBar::setValue);
    // A reset model forgets the hidden columns.
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, &TFrozenColumn::Attach);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
}

void TFrozenColumn::Attach()
{
    // The table's model and selection, so a row selected in either shows in both.
    if (m_frozen->model() != m_table->model()) {
        m_frozen->setModel(m_table->model());
        m_frozen->setSelectionModel(m_table->selectionModel());
    }
    m_frozen->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->defaultSectionSize());
    // Every column after the first is hidden again, including columns added by a reset.
    for (int column = 1; column < m_table->model()->columnCount(); ++column)
        m_frozen->setColumnHidden(column, true);
    m_frozen->setColumnWidth(0, m_table->columnWidth(0));
    UpdateGeometry();
}

bool TFrozenColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A resize, show or layout request of the table or its viewport can move the header or
    // viewport, so the overlay is re-placed.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        UpdateGeometry();
    // Events are only watched, never consumed.
    return QObject::eventFilter(watched, event);
}

void TFrozenColumn::UpdateGeometry()
{
    const int frame = m_table->frameWidth();
    // When the table shows no header, the overlay's header is hidden too and adds no height.
    const int headerHeight = m_table->horizontalHeader()->isVisible() ? m_table->horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setFixedHeight(headerHeight);
    m_frozen->horizontalHeader()->setVisible(headerHeight > 0);
    const int left = m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0;
    // Placed just inside the frame and right of any row header, as wide as column 0. Its height
    // covers the viewport plus the header band, so the frozen header sits over the table's header.
    m_frozen->setGeometry(frame + left, frame, m_table->columnWidth(0), m_table->viewport()->height() + headerHeight);
    // Aligns the overlay's scroll position with the table's after it has been moved and resized.
    m_frozen->verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
}
