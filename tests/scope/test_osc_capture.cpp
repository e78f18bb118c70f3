// The capture buffer and its sweep: the sweep length at Start and after a time-base change,
// the growth of every channel, a sweep written over the last one, the trigger, and the buffer
// taken away as CSV.
#include "scope/osc_capture.h"
#include "scope/osc_csv.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OscSweep, StartRoundsAndAChangeTruncatesTheQuotient) {
    struct Case {
        double timeBase;
        double deltaT;
        int atStart;
        int onChange;
    };
    const Case cases[] = {
        {0.001, 0.1, 0, 0}, // 1 ms: every sample is a sweep of its own
        {0.5, 0.1, 5, 4},   // 0.5 / 0.1 is just under 5 exactly; Start rounds it
        {1.0, 0.1, 10, 9},  // so is 1 / 0.1, although the division rounds it to 10
        {10.0 * 1000, 0.1, 100000, 99999},
        {0.2, 0.05, 4, 4},
        {0.05, 0.1, 1, 0},
        {1.0, 0.0, 0, 0}, // no interval: no sweep
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OscCapture::sweepAtStart(c.timeBase, c.deltaT), c.atStart)
            << c.timeBase << " / " << c.deltaT;
        EXPECT_EQ(OscCapture::sweepOnChange(c.timeBase, c.deltaT), c.onChange)
            << c.timeBase << " / " << c.deltaT;
    }
}

TEST(OscCaptureBuffer, ASweepIsWrittenOverTheLastWholeOne) {
    OscCapture capture;
    const OscilloscopePanelData* shared = &capture.data();
    capture.setSweepLength(2); // positions 0, 1, 2
    const double values[] = {100, 200, 300, 400};
    std::vector<int> lengths;
    std::vector<int> positions;
    for (double v : values) {
        capture.append(v, 100);
        lengths.push_back(static_cast<int>(capture.data()[0].size()));
        positions.push_back(capture.writePosition());
        for (const std::vector<double>& channel : capture.data())
            EXPECT_EQ(channel.size(), capture.data()[0].size()) << "channels keep one length";
    }
    EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0, 1}));
    // The new sweep's first sample stands where the old one's did; the rest stays in sight.
    EXPECT_EQ(capture.data()[0], (std::vector<double>{4, 2, 3}));
    EXPECT_EQ(capture.values(), (std::vector<double>{400, 200, 300}));
    EXPECT_EQ(capture.sweepValues(), (std::vector<double>{100, 200, 300}));
    EXPECT_EQ(capture.sweepVolts(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(capture.data()[1], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(&capture.data(), shared) << "the panel keeps reading the same buffer";

    // Shortened under way, the sweep ends at its next sample, and what is left of the longer
    // one goes.
    capture.setSweepLength(0);
    capture.append(500, 100);
    EXPECT_EQ(capture.values(), (std::vector<double>{400, 500}));
    capture.restart();
    EXPECT_EQ(capture.length(), 0);
    EXPECT_TRUE(capture.sweepValues().empty());
    EXPECT_EQ(&capture.data(), shared);
}

TEST(OscCaptureBuffer, ASweepOfNoLengthHoldsOneSampleAtATime) {
    OscCapture capture;
    capture.setSweepLength(0);
    for (double v : {1.0, 2.0, 3.0}) {
        capture.append(v, 1);
        EXPECT_EQ(capture.writePosition(), 0);
        EXPECT_EQ(capture.data()[0], (std::vector<double>{v}));
    }
}

TEST(OscCaptureTrigger, SweepsStartAtTheEdgeOrAfterASweepOfWaitingInTheAutomaticMode) {
    using Slope = OscTrigger::Slope;
    struct Case {
        const char* label;
        Slope slope;
        bool automatic;
        std::vector<double> samples; // volts (scale 1)
        std::vector<double> screen;
        bool waiting;
    };
    // N = 3: four samples a sweep; threshold 1 V/s at 0.1 s: a step of 0.1 V is an edge.
    const Case cases[] = {
        {"rising edge", Slope::Rising, false, {0, 0, 0.5, 1, 1.5, 1.5}, {0, 0.5, 1, 1.5}, true},
        {"a step below the threshold", Slope::Rising, false, {0, 0.05, 0.1, 0.15, 0.2}, {}, true},
        {"falling edge", Slope::Falling, false, {1, 1, 0.5, 0.4}, {1, 0.5, 0.4}, false},
        {"rising ignored when falling", Slope::Falling, false, {0, 1, 2, 3, 4}, {}, true},
        {"steady, waiting", Slope::Rising, false, std::vector<double>(9, 0.7), {}, true},
        {"steady, automatic",
         Slope::Rising,
         true,
         std::vector<double>(6, 0.7),
         {0.7, 0.7, 0.7, 0.7},
         true},
        {"edge while waiting, automatic", Slope::Rising, true, {0, 0, 1, 1}, {0, 1, 1}, false},
        {"no slope: back to back", Slope::None, false, {1, 2, 3, 4, 5}, {5, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        OscCapture capture;
        capture.setSweepLength(3);
        OscTrigger trigger;
        trigger.slope = c.slope;
        trigger.automatic = c.automatic;
        trigger.threshold = 1.0;
        trigger.dt = 0.1;
        capture.setTrigger(trigger);
        for (double v : c.samples)
            capture.append(v, 1);
        EXPECT_EQ(capture.data()[0], c.screen) << c.label;
        EXPECT_EQ(capture.waiting(), c.waiting) << c.label;
    }
}

TEST(OscCsvFile, WrittenCaptureReadsBackInTheProgramsNumberFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        OscCsvCapture out;
        out.variable = QStringLiteral("Скорость Nr");
        out.unit = QStringLiteral("об/мин");
        out.scale = 1000;
        out.deltaT = 0.1;
        out.date = QDateTime(QDate(2026, 12, 15), QTime(13, 5, 7));
        out.values = {0, 477.5, -12.25, 1500};
        for (double v : out.values)
            out.volts.push_back(v / out.scale);
        const QString path = dir.filePath(locale.name() + QStringLiteral(".csv"));
        QString error;
        ASSERT_TRUE(OscCsv::write(path, out, &error)) << error.toStdString();

        const QString text = OscCsv::text(out);
        // Numbers carry the locale's separator; fields are never split by it.
        EXPECT_TRUE(
            text.contains(QStringLiteral("477") + locale.decimalPoint() + QStringLiteral("5;")))
            << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Переменная;Скорость Nr\r\nЕдиница;об/мин")));
        EXPECT_TRUE(text.contains(QStringLiteral("Время, с;Значение, об/мин;Напряжение, В")));

        OscCsvCapture in;
        ASSERT_TRUE(OscCsv::read(path, &in, &error)) << error.toStdString();
        EXPECT_EQ(in.variable, out.variable);
        EXPECT_EQ(in.unit, out.unit);
        EXPECT_EQ(in.scale, out.scale);
        EXPECT_EQ(in.deltaT, out.deltaT);
        EXPECT_EQ(in.values, out.values);
        EXPECT_EQ(in.volts, out.volts);
        ASSERT_EQ(in.times.size(), 4u);
        for (std::size_t i = 0; i < in.times.size(); ++i)
            EXPECT_DOUBLE_EQ(in.times[i], i * 0.1);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
