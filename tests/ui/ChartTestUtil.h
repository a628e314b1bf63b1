#pragma once

#include "UiTestUtil.h"
#include "uDataChart.h"
#include "uMessageHint.h"
#include "uZR907PubFunc.h"

#include <QFile>

#include <cmath>
#include <memory>

#include <vector>

// The language file shipped for lang, as the program finds it beside itself.
inline QByteArray ShippedLangFile(int lang)
{
    QFile file(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(lang));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data set as a download delivers it: one sample a minute from `start`, temperatures with one
// decimal going up and down, the derived values as the decoder computes them.
inline TAnalyRec MakeDataSet(const QByteArray &deviceName, int model, int count,
                             TDateTime start = *EncodeDateTime(2024, 1, 31, 8, 0, 0))
{
    TAnalyRec set;
    set.DeviceName = deviceName;
    set.Model = model;
    set.Count = count;
    const QDateTime first = DateTimeToQt(start);
    for (int i = 0; i < count; ++i) {
        TAnalyValueRec v;
        v.Time = DateTimeFromQt(first.addSecs(60LL * i)); // encoded as the decoder encodes
        v.TempC = (i % 3 == 0 ? -53 + i % 400 : 237 - i % 150) / 10.0;
        v.TempF = CelsiusToFahrenheit(v.TempC);
        if (model != ModelZR907A) {
            v.Humidity = (400 + i % 300) / 10.0;
            v.DewPoint = DewPoint(v.TempC, v.Humidity).value_or(0);
        }
        if (model == ModelZR907C)
            v.Pressure = (10000 + i % 250) / 10.0;
        set.Values.push_back(v);
    }
    return set;
}

// A day-and-a-half of realistic readings, one a minute: temperature and humidity follow the
// day, the pressure drifts slowly.
inline TAnalyRec MakeDailyDataSet(const QByteArray &deviceName, int count)
{
    TAnalyRec set;
    set.DeviceName = deviceName;
    set.Model = ModelZR907C;
    set.Count = count;
    const QDateTime first(QDate(2024, 5, 14), QTime(6, 0, 0));
    for (int i = 0; i < count; ++i) {
        const double day = 2 * 3.14159265358979 * i / 1440.0;
        TAnalyValueRec v;
        v.Time = DateTimeFromQt(first.addSecs(60LL * i));
        v.TempC = Round1(21 + 6 * std::sin(day - 1.2) + 0.4 * std::sin(i / 7.0));
        v.Humidity = Round1(55 - 15 * std::sin(day - 1.0) + 0.8 * std::cos(i / 11.0));
        v.Pressure = Round1(1008 + 6 * std::sin(i / 2500.0));
        v.DewPoint = DewPoint(v.TempC, v.Humidity).value_or(0);
        v.TempF = CelsiusToFahrenheit(v.TempC);
        set.Values.push_back(v);
    }
    return set;
}

// Records what the view tells the main window.
struct TFakeHost : IChartViewHost
{
    void SetCursorReadout(const QString &dateText, const QString &valuesText) override
    {
        DateText = dateText;
        ValuesText = valuesText;
    }
    void CloseChartView() override { ++CloseRequests; }
    void NudgeWidth() override { ++Nudges; }

    QString DateText, ValuesText;
    int CloseRequests = 0;
    int Nudges = 0;
};

// With ZR907_UI_SNAPSHOT=<folder>, keeps a picture of the widget there for a look.
inline void KeepSnapshot(QWidget *widget, const QString &name)
{
    if (const QByteArray folder = qgetenv("ZR907_UI_SNAPSHOT"); !folder.isEmpty())
        widget->grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(folder), name));
}

// A data/chart view over the shipped language file of a language, freed after the test.
class ChartViewTest : public UiTest
{
protected:
    void MakeView(int lang = LangEnglish, int deviceModel = ModelZR907C)
    {
        MakeGlobals(lang, true, ShippedLangFile(lang));
        PubShareInfo->DeviceModel = deviceModel;
        View = std::make_unique<TDataChartFrm>(&Host);
        View->resize(1200, 700);
    }

    void TearDown() override
    {
        View.reset();
        FreeMessageHintFrm();
        UiTest::TearDown();
    }

    TFakeHost Host;
    std::unique_ptr<TDataChartFrm> View;
};
