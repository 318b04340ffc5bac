// Files replaced whole or not at all: a disk that fills up in the middle of
// the write leaves the old file as it was, says why, and leaves no temporary
// file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "drive_fixtures.h"
#include "support/file_size_limit.h"
#include "support/languages.h"
#include "values/whole_file.h"

TEST(WholeFile, AFullDiskLeavesTheOldFileAsItWas) {
    const vdxtest::LanguageScope english("en");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(valuestest::writeFile(path, "the good old file\r\n"));
    QString error;
    {
        vdxtest::FileSizeLimit full(1000);
        ASSERT_TRUE(full.ok());
        error = vdx::writeFileWhole(path, QByteArray(5000, 'x'));
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write %1: ").arg(path))) << error.toStdString();
    EXPECT_FALSE(error.endsWith(QStringLiteral("Unknown error"))) << "the system's reason";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "the good old file\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"export.csv"});

    EXPECT_EQ(vdx::writeFileWhole(path, QByteArray(5000, 'y')), QString());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(5000, 'y'));
}
