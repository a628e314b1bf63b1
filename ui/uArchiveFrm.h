#pragma once

#include "uArchive.h"
#include "uArchiveTexts.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The filters both archive windows share: a logger's name and a time range, each end optional.
class TArchiveFilterRow
{
public:
    void Build(QWidget *parent, const TArchiveTexts &texts, class QHBoxLayout *row);
    QString Logger() const;
    // The range as the archive compares it; `utc`: the times are local and compared in UTC.
    QString From(bool utc) const;
    QString To(bool utc) const;

    QLineEdit *edtLogger = nullptr;
    QCheckBox *chkFrom = nullptr, *chkTo = nullptr;
    QDateTimeEdit *edtFrom = nullptr, *edtTo = nullptr;
};

// File > Archive...: the archived data sets, filtered by logger, time and verdict; a set opens
// into the file list as Open does, and can be signed.
class TArchiveFrm : public QDialog
{
    Q_OBJECT
public:
    TArchiveFrm(const TArchiveTexts &texts, std::unique_ptr<TArchive> archive, QWidget *parent = nullptr);
    ~TArchiveFrm() override;

    // Lists the sets the filters choose.
    void Search();
    // The set chosen in the list; null when none is.
    const TArchiveSetRow *Chosen() const;
    void OpenChosen();
    // Signs the chosen set with `meaning` (asked for when empty); false when nothing was signed.
    bool SignChosen(const QString &meaning = {});

    // Hands an archived set's bytes to the main window, which opens them as a file.
    std::function<void(const QByteArray &image, const QString &name)> OnOpen;

    TArchiveFilterRow Filter;
    QComboBox *cbbVerdict;
    QPushButton *btnSearch, *btnOpen, *btnSign, *btnClose;
    QTableWidget *grdSets;
    QLabel *lblLocation;

private:
    TArchiveTexts m_texts;
    std::unique_ptr<TArchive> m_archive;
    std::vector<TArchiveSetRow> m_rows;
};

// View > Audit trail: the audit trail, read-only, filtered by logger and time.
class TAuditFrm : public QDialog
{
    Q_OBJECT
public:
    TAuditFrm(const TArchiveTexts &texts, std::unique_ptr<TArchive> archive, QWidget *parent = nullptr);
    ~TAuditFrm() override;

    void Search();

    TArchiveFilterRow Filter;
    QPushButton *btnSearch, *btnClose;
    QTableWidget *grdAudit;
    QLabel *lblLocation;

private:
    TArchiveTexts m_texts;
    std::unique_ptr<TArchive> m_archive;
};
