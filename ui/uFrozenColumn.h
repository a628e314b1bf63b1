#pragma once

#include <QObject>

class QTableView;

// Keeps the first column of a table in place while the rest scrolls sideways: a second view
// over the same model and selection shows only that column, laid over the table's left edge
// and scrolled up and down with it. The model is untouched, so what it reports (and what an
// export writes from it) stays the same.
class TFrozenColumn : public QObject
{
    Q_OBJECT
public:
    explicit TFrozenColumn(QTableView *table);

    QTableView *View() const { return m_frozen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Attach();
    void UpdateGeometry();

    QTableView *m_table;
    QTableView *m_frozen;
};
