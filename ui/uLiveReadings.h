#pragma once

#include "uLiveSeries.h"
#include "uLiveTexts.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TExchangeDriver;

// View > Live readings: the connected logger's present readings, polled at an interval between
// the user's own exchanges. Large figures for °C, %RH, hPa and the dew point (the channels the
// model measures), each with its minimum and maximum since the start and in red while beyond
// the logger's own alarm limits; a chart that scrolls with them; pause; and "Keep as data set",
// which hands the readings so far, stamped with the PC's clock, to the data views.
class TLiveReadingsFrm : public QWidget
{
    Q_OBJECT
public:
    TLiveReadingsFrm(TExchangeDriver *driver, const TLiveTexts &texts, QWidget *parent = nullptr);

    // The shortest interval: 0.2 s with fast replies, 1 s with the silence rule.
    void SetFastReplies(bool fast);
    // Starts over for the logger now connected: its model, name and alarm limits.
    void Restart();
    // Gets the kept data set (the main window adds it to the file tree).
    std::function<void(const TAnalyRec &)> KeepDataSet;

    const TLiveSeries &Series() const { return m_series; }
    bool Paused() const { return m_paused; }

    QDoubleSpinBox *edtInterval;
    QPushButton *btnPause, *btnKeep, *btnClear;
    QLabel *lblState;
    QCustomPlot *chart;

    // One figure: caption, value and its minimum and maximum.
    struct TFigure
    {
        QWidget *Box = nullptr;
        QLabel *Caption = nullptr, *Value = nullptr, *Range = nullptr;
    };
    TFigure Temp, Humi, Press, Dew;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TFigure MakeFigure(const QString &caption);
    void Tick();
    void OnPoll(bool accepted);
    void ShowReading(const TAnalyValueRec &reading);
    void ShowFigure(TFigure &figure, double value, double min, double max, const char *unit, bool alarm);
    void UpdateState();
    void Keep();
    void SetPaused(bool paused);

    TExchangeDriver *m_driver;
    TLiveTexts m_texts;
    TLiveSeries m_series;
    TAlarmLimits m_limits;
    QDateTime m_started;
    QTimer m_tick;
    bool m_paused = false;
    bool m_due = false;     // the interval passed while a reading was on its way
    bool m_noReply = false; // the last poll was not answered
};
