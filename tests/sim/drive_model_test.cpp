// The simulated drive's register bank and behaviour, on a small table of our
// own and on the compiled tables' header registers. No I/O, a made-up clock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "sim/drive_model.h"
#include "sim/simulated_drive.h"
#include "link/register_map.h"
#include "models/catalogue.h"
#include "models/rules.h"

using namespace vdx;
using namespace vdx::sim;
using namespace std::chrono_literals;

namespace {

constexpr OptS kSourceOptions[] = {{"", -1}, {"panel", 0}, {"terminal", 1}, {"serial", 2}};
constexpr OptGroup kSourceGroups[] = {OptGroup(kSourceOptions)};
constexpr OptS kDigitA[] = {{"", -1}, {"a0", 0}, {"a1", 1}};
constexpr OptS kDigitB[] = {{"", -1}, {"b0", 0}, {"b3", 3}};
constexpr OptGroup kDecGroups[] = {OptGroup(kDigitA), OptGroup(kDigitB)};

std::array<VDX_code, 9> rows = {{
    {true, 0xF0, 0, {}, 0, false, 0, 0, {}, {}, false, {}},
    {false, 0xF0, 4, {}, 0, false, 0, 0, {}, "Hex", false, OptGroupList(kSourceGroups)},
    {false, 0xF0, 6, {}, 0, false, 0, 9, {}, "", false, {}},
    {false, 0xF0, 14, {}, 0, false, 5000, 60000, {}, "0.01", false, {}},
    {false, 0xF0, 16, {}, 0, false, 0, 0xF00E + 0x20000, {}, "0.01", false, {}},
    {false, 0xF0, 20, {}, 0, false, -100, 100, {}, "0.1", true, {}},
    {false, 0xA5, 3, {}, 0, false, 0, 10, {}, "", false, {}},
    {false, 0xB1, 10, {}, 0, false, 0, 65535, {}, "", false, {}},
    {false, 0xF1, 1, {}, 0, false, 0, 0, {}, "Dec", false, OptGroupList(kDecGroups)},
}};
std::array<VDX_display, 5> monitor = {{
    {"Null", 0, "", 0},
    {"Communication set value", 0x1000, "0.01", 0},
    {"Set frequency", 0x1001, "0.01", 0},
    {"Running frequency", 0x1002, "0.01", 0},
    {"U0-05", 0x7005, "", 0},
}};
VDX_data table{"TEST", 0x1002, 0x0004, 0x0006, 7, rows, monitor, {}};

const Clock::time_point t0 = Clock::time_point{} + 1h;

std::vector<uint8_t> pdu(std::initializer_list<int> bytes) {
    std::vector<uint8_t> out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}

void takeSerialControl(DriveModel& d) {
    ASSERT_EQ(d.write(0x0004, 2, t0), 0);
    ASSERT_EQ(d.write(0x0006, 7, t0), 0);
}

}  // namespace

TEST(DriveModel, CrcOfAKnownFrame) {
    const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(crc16(frame), 0xCDC5);  // sent as C5 CD
}

TEST(DriveModel, ParametersAnswerAtBothAddresses) {
    DriveModel d(table, {}, t0);
    EXPECT_EQ(d.read(0xF00E), 5000);  // initial value: the lower limit
    EXPECT_EQ(d.read(0x000E), 5000);
    EXPECT_EQ(d.write(0x4503, 7, t0), 0);
    EXPECT_EQ(d.read(0xA503), 7);
    EXPECT_EQ(d.write(0x510A, 1234, t0), 0);
    EXPECT_EQ(d.read(0xB10A), 1234);
    EXPECT_EQ(d.write(0xF014, 0xFF9C, t0), 0);  // -100 in a signed row
    EXPECT_EQ(d.read(0x0014), 0xFF9C);
    EXPECT_FALSE(d.read(0xF005).has_value());
    EXPECT_FALSE(d.read(0x0900).has_value());
}

TEST(DriveModel, RefusedValuesAndUnknownRegistersGiveExceptions) {
    DriveModel d(table, {}, t0);
    struct Case {
        uint16_t address;
        uint16_t value;
        uint8_t code;
    } cases[] = {
        {0xA503, 11, kIllegalDataValue},
        {0xF014, 101, kIllegalDataValue},
        {0xF014, 0xFF9B, kIllegalDataValue},  // -101
        {0xF00E, 4999, kIllegalDataValue},
        {0xF010, 5001, kIllegalDataValue},  // above P0-14 (5000)
        {0xF010, 5000, 0},
        {0x0004, 3, kIllegalDataValue},
        {0x0004, 1, 0},
        {0xF101, 31, 0},
        {0xF101, 21, kIllegalDataValue},
        {0xF101, 131, kIllegalDataValue},
        {0x3000, 1, kIllegalDataAddress},
        {0x8000, 0, kIllegalDataAddress},
        {0x1002, 5, kIllegalDataAddress},
        {0x7005, 5, kIllegalDataAddress},
        {0x2000, 8, kIllegalDataValue},
        {0x2000, 0, kIllegalDataValue},
        {0x0999, 1, kIllegalDataAddress},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.write(c.address, c.value, t0), c.code) << std::hex << c.address << " " << std::dec << c.value;
}

TEST(DriveModel, RequestsAndReplies) {
    DriveModel d(table, {}, t0);
    EXPECT_EQ(d.handle(pdu({3, 0xF0, 0x0E, 0, 1}), t0), pdu({3, 2, 0x13, 0x88}));
    EXPECT_EQ(d.handle(pdu({6, 0xA5, 0x03, 0, 4}), t0), pdu({6, 0xA5, 0x03, 0, 4}));
    EXPECT_EQ(d.handle(pdu({6, 0xA5, 0x03, 0, 40}), t0), pdu({0x86, 3}));
    EXPECT_EQ(d.handle(pdu({3, 0x12, 0x34, 0, 1}), t0), pdu({0x83, 2}));
    EXPECT_EQ(d.handle(pdu({3, 0x30, 0x00, 0, 0}), t0), pdu({0x83, 3}));
    EXPECT_EQ(d.handle(pdu({3, 0x30, 0x00, 0, 126}), t0), pdu({0x83, 3}));
    EXPECT_EQ(d.handle(pdu({16, 0, 0, 0, 1, 2, 0, 1}), t0), pdu({0x90, 1}));
    EXPECT_EQ(d.handle(pdu({1, 0, 0, 0, 1}), t0), pdu({0x81, 1}));
    // Several registers in one read, and one missing among them.
    d.setRegister(0x7005, 77);
    const auto three = d.handle(pdu({3, 0x10, 0x00, 0, 3}), t0);
    ASSERT_EQ(three.size(), 8u);
    EXPECT_EQ(three[1], 6);
    EXPECT_EQ(d.handle(pdu({3, 0x10, 0x02, 0, 2}), t0), pdu({0x83, 2}));
}

TEST(DriveModel, FollowsTheLinkOnlyAfterBothSourcesAreSet) {
    DriveModel d(table, {}, t0);
    EXPECT_EQ(d.stateValue(), 3);
    EXPECT_EQ(d.write(0x1000, 10000, t0), 0);
    EXPECT_EQ(d.write(0x2000, 1, t0), 0);  // taken, but the command source is the panel
    EXPECT_EQ(d.read(0x2000), 1);
    d.advance(t0 + 5s);
    EXPECT_EQ(d.stateValue(), 3);
    EXPECT_EQ(d.runningFrequency(), 0);

    ASSERT_EQ(d.write(0x0004, 2, t0 + 5s), 0);
    EXPECT_TRUE(d.commandFromSerial());
    EXPECT_FALSE(d.frequencyFromSerial());
    d.write(0x2000, 1, t0 + 5s);
    d.advance(t0 + 10s);
    EXPECT_EQ(d.stateValue(), 1);
    EXPECT_EQ(d.runningFrequency(), 0);  // the setpoint is not the frequency source yet

    ASSERT_EQ(d.write(0x0006, 7, t0 + 10s), 0);
    d.advance(t0 + 20s);
    EXPECT_EQ(d.runningFrequency(), 5000);  // 10000 = P0-14
    EXPECT_EQ(d.read(0x1002), 5000);
}

TEST(DriveModel, RampsJogsAndStops) {
    DriveModel d(table, DriveBehaviour{500, 2000ms, 5000}, t0);
    takeSerialControl(d);
    d.write(0x1000, 5000, t0);  // half of P0-14: 25.00 Hz
    d.write(0x2000, 1, t0);
    d.advance(t0 + 500ms);  // 5000 per 2 s: 1250 after 0.5 s
    EXPECT_EQ(d.runningFrequency(), 1250);
    EXPECT_EQ(d.stateValue(), 1);
    d.advance(t0 + 3s);
    EXPECT_EQ(d.runningFrequency(), 2500);

    d.write(0x2000, 2, t0 + 3s);  // reverse: down through zero and up again
    d.advance(t0 + 3s + 400ms);
    EXPECT_EQ(d.runningFrequency(), 1500);
    EXPECT_EQ(d.stateValue(), 1);
    d.advance(t0 + 6s);
    EXPECT_EQ(d.runningFrequency(), 2500);
    EXPECT_EQ(d.stateValue(), 2);

    d.write(0x2000, 6, t0 + 6s);  // decelerate to stop
    d.advance(t0 + 6s + 400ms);
    EXPECT_EQ(d.runningFrequency(), 1500);
    EXPECT_EQ(d.stateValue(), 2);
    d.advance(t0 + 8s);
    EXPECT_EQ(d.runningFrequency(), 0);
    EXPECT_EQ(d.stateValue(), 3);

    d.write(0x2000, 3, t0 + 8s);  // jog forward at the jog frequency
    d.advance(t0 + 9s);
    EXPECT_EQ(d.runningFrequency(), 500);
    EXPECT_EQ(d.stateValue(), 1);
    d.write(0x2000, 4, t0 + 9s);
    d.advance(t0 + 12s);
    EXPECT_EQ(d.stateValue(), 2);

    d.write(0x2000, 5, t0 + 12s);  // coast: at once
    EXPECT_EQ(d.runningFrequency(), 0);
    EXPECT_EQ(d.stateValue(), 3);
}

TEST(DriveModel, FaultStopsTheDriveUntilReset) {
    DriveModel d(table, {}, t0);
    takeSerialControl(d);
    d.write(0x1000, 10000, t0);
    d.write(0x2000, 1, t0);
    d.advance(t0 + 3s);
    ASSERT_EQ(d.runningFrequency(), 5000);
    d.injectFault(12);
    EXPECT_EQ(d.read(0x8000), 12);
    EXPECT_EQ(d.stateValue(), 3);
    EXPECT_EQ(d.runningFrequency(), 0);
    d.write(0x2000, 1, t0 + 3s);  // refused while tripped
    d.advance(t0 + 5s);
    EXPECT_EQ(d.stateValue(), 3);
    d.write(0x2000, 7, t0 + 5s);
    EXPECT_EQ(d.read(0x8000), 0);
    d.write(0x2000, 1, t0 + 5s);
    d.advance(t0 + 6s);
    EXPECT_EQ(d.stateValue(), 1);
}

// A trip on the NV45 table: the fault record keeps the moment of the trip
// (the frequency and a current under way, the bus voltage the fault shows,
// the terminals, the times), and a second trip moves the first one back.
TEST(DriveModel, ATripIsKeptInTheFaultRecord) {
    const auto fc = [](uint16_t serial) {
        VDX_code row;
        row.GroupAddr = 0xF9;
        row.SerialAddr = serial;
        return functionCodeAddress(row);
    };
    DriveModel d(VDX_data_LX350, {}, t0);
    const VDX_data& t = VDX_data_LX350;
    ASSERT_EQ(d.write(t.VDX_RUN_command_source, 2, t0), 0);
    ASSERT_EQ(d.write(t.VDX_Frequency_source, t.VDX_Frequency_source_value, t0), 0);
    const uint16_t max = d.maxFrequency();
    d.write(kSpeedSetpointRegister, 5000, t0 + 60s);  // half the maximum frequency
    d.write(kControlWordRegister, 1, t0 + 60s);
    d.advance(t0 + 60s + 3min);
    const uint16_t hz = d.runningFrequency();
    ASSERT_EQ(hz, max / 2);
    d.injectFault(3);  // deceleration overcurrent
    EXPECT_EQ(d.read(kFaultCodeRegister), 3);
    EXPECT_EQ(d.read(fc(18)), 3);  // latest fault type
    EXPECT_EQ(d.read(fc(17)), 0);
    EXPECT_EQ(d.read(fc(19)), hz);             // 0.01 Hz, as the frequency register
    const uint16_t current = *d.read(fc(20));  // 0.01 A: about 2.3 times a 9 A motor's load current
    EXPECT_GT(current, 1000);
    EXPECT_LT(current, 2500);
    EXPECT_NEAR(*d.read(fc(22)), 5370, 40);  // 0.1 V: about 540 V
    EXPECT_EQ(d.read(fc(23)), 1);            // DI1, forward
    EXPECT_EQ(d.read(fc(24)), 5);            // running, and the fault relay
    EXPECT_EQ(d.read(fc(26)), 4);            // minutes since power-on
    EXPECT_EQ(d.read(fc(27)), 30);           // 0.1 min of this run
    EXPECT_EQ(d.stateValue(), 3);

    d.write(kControlWordRegister, 7, t0 + 5min);  // fault reset
    d.advance(t0 + 5min);
    d.injectFault(9);  // undervoltage while stopped
    EXPECT_EQ(d.read(fc(16)), 0);
    EXPECT_EQ(d.read(fc(17)), 3);
    EXPECT_EQ(d.read(fc(18)), 9);
    EXPECT_EQ(d.read(fc(19)), 0);
    EXPECT_EQ(d.read(fc(20)), 0);
    EXPECT_EQ(d.read(fc(22)), 3180);
    EXPECT_EQ(d.read(fc(24)), 4);
    EXPECT_EQ(d.read(fc(27)), 0);
    d.injectFault(0);  // cleared: nothing recorded
    EXPECT_EQ(d.read(kFaultCodeRegister), 0);
    EXPECT_EQ(d.read(fc(18)), 9);
}

TEST(DriveModel, MonitorRegistersMoveUnlessPinned) {
    DriveModel d(table, {}, t0);
    const auto before = d.read(0x7005);
    ASSERT_TRUE(before.has_value());
    takeSerialControl(d);
    d.write(0x1000, 10000, t0);
    d.write(0x2000, 1, t0);
    d.advance(t0 + 3s);
    EXPECT_NE(d.read(0x7005), before);
    EXPECT_TRUE(d.setRegister(0x7005, 4321));
    d.advance(t0 + 4s);
    EXPECT_EQ(d.read(0x7005), 4321);
    EXPECT_TRUE(d.setRegister(0x3000, 2));  // a pinned state for lamp tests
    EXPECT_EQ(d.read(0x3000), 2);
    EXPECT_FALSE(d.setRegister(0x6666, 1));
}

TEST(DriveModel, CompiledTablesCarryTheirHeaderRegisters) {
    for (const auto& entry : catalogue()) {
        const VDX_data& t = *entry.table;
        DriveModel d(t, {}, t0);
        SCOPED_TRACE(std::string(entry.tableName));
        EXPECT_EQ(d.write(t.VDX_RUN_command_source, 2, t0), 0);
        EXPECT_EQ(d.write(t.VDX_Frequency_source, t.VDX_Frequency_source_value, t0), 0);
        EXPECT_TRUE(d.commandFromSerial());
        EXPECT_TRUE(d.frequencyFromSerial());
        EXPECT_TRUE(d.read(t.VDX_RUN_HZ).has_value());
        for (const VDX_display& item : t.VDX_display) {
            if (item.Addr != 0) {
                EXPECT_TRUE(d.read(item.Addr).has_value()) << item.Addr;
            }
        }
        for (const VDX_code& row : t.VDX_code) {
            if (!row.FirstMenu) {
                EXPECT_TRUE(d.read(functionCodeAddress(row)).has_value()) << functionCodeAddress(row);
            }
        }
    }
}

TEST(DriveModel, ModelNamesAndFaultNames) {
    EXPECT_EQ(tableForModel("NV45"), &VDX_data_LX350);
    EXPECT_EQ(tableForModel("LX210"), &VDX_data_LX210);
    EXPECT_EQ(tableForModel("VDX_data_LX470_cn"), &VDX_data_LX470_cn);
    EXPECT_EQ(tableForModel("NV46"), nullptr);
    EXPECT_EQ(lineFaultFromText("bad-crc"), LineFault::BadCrc);
    EXPECT_EQ(lineFaultFromText("slow"), LineFault::SlowReply);
    EXPECT_FALSE(lineFaultFromText("crc").has_value());
}

// A read of several registers is answered up to the drive's limit; beyond it,
// or over an address the drive lacks, it is refused with exception 2. A read
// of one register is the same whatever the limit.
TEST(DriveModel, ReadsOfSeveralRegistersUpToTheLimit) {
    struct Case {
        const char* what;
        uint16_t limit;
        std::vector<uint8_t> request;
        std::vector<uint8_t> reply;
    };
    const Case cases[] = {
        {"a run of monitor registers", 16, pdu({3, 0x10, 0x00, 0, 3}), {}},
        {"one register", 1, pdu({3, 0xF0, 0x0E, 0, 1}), pdu({3, 2, 0x13, 0x88})},
        {"one register of a monitor", 1, pdu({3, 0x70, 0x05, 0, 1}), pdu({3, 2, 0, 77})},
        {"at the limit", 3, pdu({3, 0x10, 0x00, 0, 3}), {}},
        {"one above the limit", 2, pdu({3, 0x10, 0x00, 0, 3}), pdu({0x83, 2})},
        {"above the default limit", 16, pdu({3, 0x10, 0x00, 0, 17}), pdu({0x83, 2})},
        {"a gap among them", 16, pdu({3, 0xF0, 0x04, 0, 3}), pdu({0x83, 2})},
        {"past the last register", 16, pdu({3, 0x10, 0x02, 0, 2}), pdu({0x83, 2})},
        {"none", 16, pdu({3, 0x10, 0x00, 0, 0}), pdu({0x83, 3})},
        {"more than a frame holds", 200, pdu({3, 0x10, 0x00, 0, 126}), pdu({0x83, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriveBehaviour behaviour;
        behaviour.maxReadQuantity = c.limit;
        DriveModel d(table, behaviour, t0);
        d.setRegister(0x7005, 77);
        const std::vector<uint8_t> reply = d.handle(c.request, t0);
        if (!c.reply.empty()) {
            EXPECT_EQ(reply, c.reply);
        } else {
            ASSERT_EQ(reply.size(), 2u + 2u * c.request[4]);
            EXPECT_EQ(reply[0], 3);
            EXPECT_EQ(reply[1], 2 * c.request[4]);
        }
    }
    // the registers of a run come in order
    DriveModel d(table, {}, t0);
    d.setRegister(0x1000, 0x0102);
    d.setRegister(0x1001, 0x0304);
    d.setRegister(0x1002, 0x0506);
    EXPECT_EQ(d.handle(pdu({3, 0x10, 0x00, 0, 3}), t0), pdu({3, 6, 1, 2, 3, 4, 5, 6}));
}

// A write all of the values a fresh simulated drive reads gives: every one is
// taken, in table order, at its function-code address and at its RAM address.
TEST(DriveModel, EveryStartValueIsOneTheDriveTakesBack) {
    for (const VDX_data* model :
         {&VDX_data_LX210, &VDX_data_LX220, &VDX_data_LX350, &VDX_data_LX350S, &VDX_data_LX470}) {
        DriveModel drive(*model, {}, t0);
        for (const VDX_code& row : model->VDX_code) {
            if (row.FirstMenu)
                continue;
            const uint16_t fc = functionCodeAddress(row);
            const std::optional<uint16_t> value = drive.read(fc);
            ASSERT_TRUE(value.has_value()) << model->VDX_model_name << " " << parameterCode(row);
            EXPECT_EQ(drive.write(fc, *value, t0), 0) << model->VDX_model_name << " " << parameterCode(row);
            if (const std::optional<uint16_t> ram = ramWriteAddress(row)) {
                EXPECT_EQ(drive.write(*ram, *value, t0), 0) << model->VDX_model_name << " " << parameterCode(row);
            }
        }
    }
}

TEST(DriveModel, MonitorQuantitiesByName) {
    struct Case {
        const char* name;
        MonitorQuantity quantity;
    } cases[] = {
        {"Bus voltage", MonitorQuantity::BusVoltage},
        {"Bus voltage (unit: 0.1V)", MonitorQuantity::BusVoltage},
        {"母线电压", MonitorQuantity::BusVoltage},
        {"output voltage", MonitorQuantity::OutputVoltage},
        {"输出电压", MonitorQuantity::OutputVoltage},
        {"Output current ", MonitorQuantity::OutputCurrent},
        {"输出电流", MonitorQuantity::OutputCurrent},
        {"output power", MonitorQuantity::OutputPower},
        {"Output torque ", MonitorQuantity::OutputTorque},
        {"Runing frequency", MonitorQuantity::RunningFrequency},
        {"Running frequency (unit: 0.01Hz)", MonitorQuantity::RunningFrequency},
        {"Set frequency", MonitorQuantity::SetFrequency},
        // Not live quantities, or other ones.
        {"U0-05 Bus voltage at last fault ", MonitorQuantity::None},
        {"U0-05 最近一次故障时母线电压", MonitorQuantity::None},
        {"U0-03 Frequency of last failure", MonitorQuantity::None},
        {"Ao1 output voltage", MonitorQuantity::None},
        {"VF separate output voltage", MonitorQuantity::None},
        {"Current power-on time", MonitorQuantity::None},
        {"U0-05", MonitorQuantity::None},
    };
    for (const Case& c : cases) EXPECT_EQ(monitorQuantity(c.name), c.quantity) << c.name;
    // Every compiled table has the four the drive shows of its motor.
    for (const auto& entry : catalogue()) {
        std::set<MonitorQuantity> found;
        for (const VDX_display& item : entry.table->VDX_display) found.insert(monitorQuantity(item.Name));
        for (MonitorQuantity q : {MonitorQuantity::BusVoltage, MonitorQuantity::OutputVoltage,
                                  MonitorQuantity::OutputCurrent, MonitorQuantity::OutputPower})
            EXPECT_TRUE(found.count(q)) << entry.tableName << " " << static_cast<int>(q);
    }
}

// NV45 (LX350) items: 0x1003 bus voltage, 0x1004 output voltage, 0x1005
// output current, 0x1006 output power, all in 0.1 units; 0x1001 set frequency.
TEST(DriveModel, MonitorItemsFollowTheMotor) {
    for (const VDX_data* table : {&VDX_data_LX350, &VDX_data_LX350_cn}) {
        DriveModel d(*table, {}, t0);
        const auto at = [&](uint16_t address) { return static_cast<int>(*d.read(address)); };
        takeSerialControl(d);
        // Stopped: nothing at the output, the bus at its nominal 540 V with a little ripple.
        d.advance(t0 + 100ms);
        EXPECT_EQ(at(0x1004), 0);
        EXPECT_EQ(at(0x1005), 0);
        EXPECT_EQ(at(0x1006), 0);
        EXPECT_NEAR(at(0x1003), 5400, 30);

        // Run to 25 Hz: 1 s of the ramp (2 s for 0 to 50 Hz).
        ASSERT_EQ(d.write(0x1000, 5000, t0 + 100ms), 0);
        ASSERT_EQ(d.write(0x2000, 1, t0 + 100ms), 0);
        EXPECT_EQ(at(0x1001), 2500);
        d.advance(t0 + 600ms);  // half way: 12.5 Hz
        EXPECT_EQ(d.runningFrequency(), 1250);
        EXPECT_NEAR(at(0x1004), 950, 1);  // V/f: 380 V * 12.5 / 50
        const int accelerating = at(0x1005);
        EXPECT_GT(accelerating, 70);  // well above the 3.8 A it settles to at 12.5 Hz
        d.advance(t0 + 3100ms);       // at 25 Hz for 2 s
        EXPECT_EQ(d.runningFrequency(), 2500);
        EXPECT_NEAR(at(0x1004), 1900, 1);
        const int settled = at(0x1005);
        EXPECT_NEAR(settled, 44, 1);  // 8 A * (0.35 + 0.4 * 0.5)
        EXPECT_LT(settled, accelerating);
        // P = √3 U I cos φ
        EXPECT_NEAR(at(0x1006), std::sqrt(3.0) * 190 * 4.4 * 0.85 / 100, 1);

        // The bus ripples a little around 540 V: a few values, all close.
        std::set<int> bus;
        for (int i = 0; i < 20; ++i) {
            d.advance(t0 + 3100ms + i * 37ms);
            bus.insert(at(0x1003));
        }
        EXPECT_GT(bus.size(), 3u);
        EXPECT_GE(*bus.begin(), 5400 - 60);
        EXPECT_LE(*bus.rbegin(), 5400 + 30);

        // A ramp to a stop: more current than at the same frequency settled,
        // the bus raised by the energy fed back; then all at 0 again.
        ASSERT_EQ(d.write(0x2000, 6, t0 + 4s), 0);
        d.advance(t0 + 4500ms);  // 12.5 Hz on the way down
        EXPECT_EQ(d.runningFrequency(), 1250);
        EXPECT_GT(at(0x1005), 38 + 10);
        EXPECT_GT(at(0x1003), 5400 + 100);
        d.advance(t0 + 6s);
        EXPECT_EQ(d.stateValue(), 3);
        EXPECT_EQ(at(0x1004), 0);
        EXPECT_EQ(at(0x1005), 0);
        EXPECT_EQ(at(0x1006), 0);
        EXPECT_NEAR(at(0x1003), 5400, 30);
    }
}
