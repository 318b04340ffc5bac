#pragma once
// The register bank and the behaviour of a simulated drive, without any I/O:
// Modbus requests (function code and data) in, replies out. Built from any
// model table: its parameters answer at their function-code and RAM write
// addresses, its monitor items and header registers exist, and the drive
// follows the control word and the speed setpoint once the command source and
// the frequency source have been set to the serial link.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "models/rules.h"
#include "models/vdx_types.h"

namespace vdx::sim {

using Clock = std::chrono::steady_clock;

// Modbus exception codes the drive answers with.
inline constexpr uint8_t kIllegalFunction = 1;
inline constexpr uint8_t kIllegalDataAddress = 2;
inline constexpr uint8_t kIllegalDataValue = 3;
inline constexpr uint8_t kDeviceFailure = 4;

struct DriveBehaviour {
    uint16_t jogFrequency = 500;               // 0.01 Hz
    std::chrono::milliseconds rampTime{2000};  // 0 to the maximum frequency, and back
    uint16_t defaultMaxFrequency = 5000;       // when the table has no P0-14
    // The most registers one function-3 request may read: a read of more is
    // refused with exception 2, as is any read that covers an address the
    // drive does not have.
    uint16_t maxReadQuantity = 16;
    // The motor and supply behind the monitor items that show them (bus
    // voltage, output voltage, current, power, torque).
    uint16_t baseFrequency = 5000;  // 0.01 Hz: the V/f curve reaches the rated voltage here
    double ratedVoltage = 380;      // V
    double ratedCurrent = 8;        // A
    double busVoltage = 540;        // V, the nominal DC bus
};

// What a monitor item shows, known by its name: a quantity the drive model
// computes, or None for an item that only moves with the frequency.
enum class MonitorQuantity {
    None,
    RunningFrequency,
    SetFrequency,
    BusVoltage,
    OutputVoltage,
    OutputCurrent,
    OutputPower,
    OutputTorque,
};
// The quantity of a monitor item's name, English or Chinese; records of a
// past fault ("... at last fault") are not live quantities.
MonitorQuantity monitorQuantity(std::string_view name);

// CRC-16 of Modbus RTU, low byte first on the wire.
uint16_t crc16(std::span<const uint8_t> bytes);

class DriveModel {
public:
    // The parameter address of the maximum frequency, P0-14: setpoint 10000 stands for its value.
    static constexpr uint16_t kMaxFrequencyParameter = 0xF00E;

    explicit DriveModel(const VDX_data& table, DriveBehaviour behaviour = {}, Clock::time_point now = Clock::now());

    // One request PDU (function code and data) in, the reply PDU out: the
    // answer, or an exception (function | 0x80, code).
    std::vector<uint8_t> handle(std::span<const uint8_t> pdu, Clock::time_point now);

    // Moves the running frequency along its ramp up to `now`.
    void advance(Clock::time_point now);

    // A register's value, or nothing for an address the drive does not have.
    std::optional<uint16_t> read(uint16_t address) const;
    // Writes like function 6: 0, or the exception code that refuses it.
    uint8_t write(uint16_t address, uint16_t value, Clock::time_point now);

    // Sets a register regardless of the write rules; a monitor register keeps the value from then on.
    bool setRegister(uint16_t address, uint16_t value);
    // The drive trips with `code`: it coasts to a stop and shows the code until
    // a fault reset. Its fault record (the table's VDX_fault_rows) keeps the
    // trip: the fault types move one back and the latest takes `code`; the
    // frequency, current, bus voltage, terminal states and times are those at
    // the moment of the trip (at the time of the last advance). Code 0 clears
    // the fault as a reset does and records nothing.
    void injectFault(uint16_t code);

    bool commandFromSerial() const;
    bool frequencyFromSerial() const;
    uint16_t maxFrequency() const;
    uint16_t stateValue() const;
    uint16_t runningFrequency() const;  // 0.01 Hz, without sign
    // The live values the monitor items show: the output follows the V/f
    // curve, the current rises on a ramp and settles with the load; all 0
    // while stopped. The bus voltage ripples around its nominal value.
    double outputVoltage() const;  // V
    double outputCurrent() const;  // A
    double outputPower() const;    // kW
    double outputTorque() const;   // % of rated
    double busVoltage() const;     // V
    uint16_t faultCode() const { return fault_; }

private:
    enum class Kind { Parameter, Setpoint, Control, State, Fault, RunningFrequency, Monitor };
    enum class Mode { Stopped, Running, Jogging, Decelerating };

    struct Parameter {
        uint16_t value = 0;
        int32_t min = 0;
        int32_t max = 0xFFFF;
        std::optional<uint16_t> minRef;
        std::optional<uint16_t> maxRef;
        bool isSigned = false;
        TypeKind kind = TypeKind::Numeric;
        OptGroupList options;
    };
    struct Cell {
        Kind kind = Kind::Monitor;
        std::size_t parameter = 0;
        uint16_t value = 0;
        bool pinned = false;
        MonitorQuantity quantity = MonitorQuantity::None;
        int decimals = 0;  // of the monitor item's style
    };

    void addParameter(const VDX_code& row);
    void addImplicitParameter(uint16_t ramAddress);
    uint8_t checkParameter(const Parameter& p, uint16_t value) const;
    std::optional<int32_t> referencedValue(uint16_t functionCodeAddress) const;
    uint16_t monitorValue(uint16_t address, const Cell& cell) const;
    // What the drive holds of `item` right now, as the register of `row` shows it.
    uint16_t snapshot(FaultRecordItem item, uint16_t code, const VDX_code& row) const;
    void recordFault(uint16_t code);
    uint8_t control(uint16_t code);
    double targetFrequency() const;
    double steadyCurrent() const;
    // The current moves toward `target` for `seconds` (a first-order lag).
    void settleCurrent(double target, double seconds);

    // A parameter of the fault record: its table row and what it holds.
    struct RecordParameter {
        VDX_fault_record_row item;
        VDX_code row;
    };

    std::map<uint16_t, Cell> cells_;
    std::vector<RecordParameter> record_;
    std::vector<Parameter> parameters_;
    uint16_t commandSource_ = 0;
    uint16_t frequencySource_ = 0;
    uint16_t frequencySourceValue_ = 0;
    uint16_t runHz_ = 0;
    DriveBehaviour behaviour_;

    Mode mode_ = Mode::Stopped;
    int direction_ = 1;
    double frequency_ = 0;  // signed, 0.01 Hz
    uint16_t setpoint_ = 0;
    uint16_t controlWord_ = 0;
    uint16_t fault_ = 0;
    Clock::time_point start_;     // power-on
    Clock::time_point runStart_;  // the last start from standstill
    double current_ = 0;          // A, the output current
    int ramp_ = 0;                // +1 accelerating, -1 decelerating, 0 at the target
    Clock::time_point last_;
};

}  // namespace vdx::sim
