#include <gtest/gtest.h>

#include "app/launch.h"

using vdx::parseLaunchArguments;

TEST(Launch, NoArgumentsMeansNoExtraPortsAndNoSimulation) {
    const vdx::LaunchParse p = parseLaunchArguments({"vdx"});
    EXPECT_FALSE(p.stop);
    EXPECT_TRUE(p.options.ports.isEmpty());
    EXPECT_FALSE(p.options.simulate);
}

TEST(Launch, PortsKeepTheirOrderAndSimulateIsAFlag) {
    const vdx::LaunchParse p =
        parseLaunchArguments({"vdx", "--port", "/dev/ttyUSB1", "--simulate", "--port=/dev/pts/7", "--port", "COM4"});
    ASSERT_FALSE(p.stop) << p.message.toStdString();
    EXPECT_EQ(p.options.ports, QStringList({"/dev/ttyUSB1", "/dev/pts/7", "COM4"}));
    EXPECT_TRUE(p.options.simulate);
}

TEST(Launch, BadCommandLinesStopWithStatus2AndUsage) {
    const QStringList bad[] = {
        {"vdx", "--port"},        // no path
        {"vdx", "--port", ""},    // empty path
        {"vdx", "--simulated"},   // unknown option
        {"vdx", "/dev/ttyUSB0"},  // stray argument
    };
    for (const QStringList& args : bad) {
        const vdx::LaunchParse p = parseLaunchArguments(args);
        EXPECT_TRUE(p.stop) << args.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(p.message.contains("--port <PATH>")) << p.message.toStdString();
    }
    const vdx::LaunchParse help = parseLaunchArguments({"vdx", "--help"});
    EXPECT_TRUE(help.stop);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.message.startsWith("Usage: vdx")) << help.message.toStdString();
}

TEST(Launch, TheSimulatedDriveComesFirstThenTheCommandLinePortsInOrder) {
    vdx::LaunchOptions options;
    options.ports = {"/dev/ttyUSB1", "/dev/ttyS9"};
    const auto list = vdx::launchPorts(options, "/dev/pts/4");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "/dev/pts/4");
    EXPECT_EQ(list[1].name, "/dev/ttyUSB1");
    EXPECT_EQ(list[2].name, "/dev/ttyS9");

    EXPECT_TRUE(vdx::launchPorts({}, QString()).empty());
    options.ports = {"COM12"};
    const auto noSimulation = vdx::launchPorts(options, QString());
    ASSERT_EQ(noSimulation.size(), 1u);
    EXPECT_EQ(noSimulation[0].name, "COM12");
}
