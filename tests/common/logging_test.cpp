/*
 * Checks the text put before a log line, the bounded feed that holds lines for a reader, and the
 * message handler that ties the two together. A line logged through Qt goes to standard error and,
 * while the feed is open, into the feed, where take() empties it. The handler, the feed it fills
 * and the standard error descriptor belong to the whole process, so the handler test sets them up
 * first and puts descriptor and handler back before it checks anything.
 */
#include <gtest/gtest.h>

#include "common/logging.h"

TEST(Logging, PrefixHasDateTimeShortFileAndLine) {
    const QDateTime t(QDate(2026, 1, 5), QTime(7, 8, 9));
    EXPECT_EQ(vdx::logLinePrefix(t, "/work/src/ui/gui_list.cpp", 42), "2026/01/05 07:08:09 gui_list.cpp:42: ");
    EXPECT_EQ(vdx::logLinePrefix(t, "C:\\src\\modbus.cpp", 7), "2026/01/05 07:08:09 modbus.cpp:7: ");
    // Without a file name the prefix shows "?" in its place and still prints the line number.
    EXPECT_EQ(vdx::logLinePrefix(t, nullptr, 0), "2026/01/05 07:08:09 ?:0: ");
}

#include <QString>

#include <cstdio>
#include <thread>
#include <unistd.h>

#include "common/log_feed.h"

TEST(LogFeed, KeepsLinesWhileOpenUpToItsLimitAndHandsThemOverOnce) {
    vdx::LogFeed feed(3);
    feed.post(QtInfoMsg, QStringLiteral("before it opened"));
    EXPECT_TRUE(feed.take().empty());
    feed.setOpen(true);
    for (int i = 1; i <= 5; ++i) feed.post(i == 4 ? QtWarningMsg : QtInfoMsg, QStringLiteral("line %1").arg(i));
    const std::vector<vdx::LogLine> lines = feed.take();
    ASSERT_EQ(lines.size(), 3u);  // the oldest two pushed out
    EXPECT_EQ(lines[0].text, "line 3");
    EXPECT_EQ(lines[1].type, QtWarningMsg);
    EXPECT_EQ(lines[2].text, "line 5");
    EXPECT_EQ(feed.dropped(), 2u);
    EXPECT_TRUE(feed.take().empty());

    // Qt's own enum values are not in order of severity (QtInfoMsg is the highest number), so
    // levels must be compared through logSeverity.
    EXPECT_LT(vdx::logSeverity(QtDebugMsg), vdx::logSeverity(QtInfoMsg));
    EXPECT_LT(vdx::logSeverity(QtInfoMsg), vdx::logSeverity(QtWarningMsg));
    EXPECT_LT(vdx::logSeverity(QtWarningMsg), vdx::logSeverity(QtCriticalMsg));
    EXPECT_LT(vdx::logSeverity(QtCriticalMsg), vdx::logSeverity(QtFatalMsg));
}

// The handler writes each line to standard error as before and gives the log
// pane's feed the very same line, with its level.
TEST(LogFeed, TheHandlerGivesTheFeedTheLineStandardErrorGets) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    vdx::installLogHandler();
    // Empties the shared feed, since the count below must cover this test's lines alone.
    vdx::logFeed().take();
    vdx::logFeed().setOpen(true);
    // Must stay directly above the qInfo statement: a line put between them makes the expected
    // number wrong.
    const int infoLine = __LINE__ + 1;
    qInfo().noquote() << "Port lost:"
                      << "/dev/ttyUSB0";
    qWarning() << 42;
    // Joining before the feed closes fixes this line's place as the third.
    std::thread([] { qDebug().noquote() << "from another thread"; }).join();
    vdx::logFeed().setOpen(false);
    qInfo() << "after the pane closed";
    qInstallMessageHandler(nullptr);
    // Flushed while the descriptor still leads to the capture file, so that buffered text lands
    // there.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    std::rewind(capture);
    QByteArray written;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) written.append(buffer, qsizetype(n));
    std::fclose(capture);
    const QStringList stderrLines = QString::fromUtf8(written).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(stderrLines.size(), 4);
    EXPECT_TRUE(stderrLines[0].endsWith(" logging_test.cpp:" + QString::number(infoLine) + ": Port lost: /dev/ttyUSB0"))
        << stderrLines[0].toStdString();

    const std::vector<vdx::LogLine> fed = vdx::logFeed().take();
    ASSERT_EQ(fed.size(), 3u);
    // The fourth captured line was logged after closing, so it has no partner in the feed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fed[static_cast<std::size_t>(i)].text, stderrLines[i]);
    EXPECT_EQ(fed[0].type, QtInfoMsg);
    EXPECT_EQ(fed[1].type, QtWarningMsg);
    EXPECT_EQ(fed[2].type, QtDebugMsg);
}
