#pragma once

#include <QString>

#include <span>

// The texts of the trip report and of its dialog, read from section [report] of a language
// file. A key the file lacks (or a missing file) keeps its English text, so a report is never
// made of empty captions.
struct TReportTexts
{
    // One key of section [report], its English text and the field it fills.
    struct TKey
    {
        const char *Key;
        const char *English; // UTF-8
        QString TReportTexts::*Field;
    };
    static std::span<const TKey> Keys();

    TReportTexts(); // every text in English

    // Header
    QString Title, Company, Program, Device, Model, DataSet, FirstSample, LastSample, Samples, SampleCounts, Interval;
    QString Duration, Range, Note, DayUnit;
    // Summary
    QString Summary, Channel, Minimum, MinimumTime, Maximum, MaximumTime, Mean, StdDev;
    QString ChannelTempC, ChannelHumidity, ChannelPressure, ChannelDewPoint, ChannelTempF;
    QString MeanKinetic, Gaps, BackwardSteps, ZeroSamples, NotAvailable;
    // Chart and alarms
    QString Chart, Alarms, Limit, Excursions, TimeOutside, Longest, FirstExcursion, Off, NotMeasured;
    QString TempHigh, TempLow, HumiHigh, HumiLow;
    QString Verdict, VerdictPassed, VerdictFailed, VerdictNoLimits, VerdictNoData;
    // Sample table and footer
    QString SampleTable, Number, DateTime, Undecodable, PageOf, MadeAt, Sha256, Sha256Unsaved;
    // The dialog
    QString actReport, DialogCaption, LimitsGroup, LimitOn, ActivationEnergy, ReportTitle, ReportNote;
    QString IncludeSamples, SavePdf, Preview, Cancel, Writing, WriteError, Saved, LimitsInverted;
};

// The texts of `langFile` (SystemIni/lang/<LangCode>.ini), English where it has none.
TReportTexts LoadReportTexts(const QString &langFile);
