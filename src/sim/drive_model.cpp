/*
 * Simulates a drive behind a Modbus register map built from a model table. cells_ maps each
 * address to a kind of register, and parameter cells hold an index into parameters_, so two
 * addresses can share one value. A request enters through handle, which first moves the simulation
 * to the given time with advance and then reads or writes registers. Control words change mode_
 * and direction_; advance turns these into frequency_ and current_, from which the state and
 * monitor registers are computed on reading. read and injectFault don't move time themselves, so
 * they see the drive as of the last advance.
 */
#include "sim/drive_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "link/register_map.h"

namespace vdx::sim {

// The Modbus RTU checksum: start value 0xFFFF, bits taken lowest first, with the reflected
// polynomial 0xA001. Empty input returns 0xFFFF.
uint16_t crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

namespace {

bool hasOption(OptGroup group, int32_t value) {
    for (std::size_t i = 1; i < group.size(); ++i)  // element 0 is the group title
        if (group[i].Value == value)
            return true;
    return false;
}

// Gives a numeric row 0, moved into its plain limits: a minimum of 50 gives 50, and a signed
// maximum of -5 gives 0xFFFB. Limits that refer to another parameter are skipped here, because
// that parameter may not exist yet; the constructor applies them once all rows are in.
uint16_t initialValue(const VDX_code& row) {
    const TypeKind kind = typeKind(row.Types);
    if (kind == TypeKind::Numeric) {
        int32_t v = 0;
        if (!minReference(row.MinValue) && row.MinValue > v)
            v = row.MinValue;
        if (!maxReference(row.MaxValue) && row.MaxValue < v)
            v = row.MaxValue;
        return static_cast<uint16_t>(v);
    }
    // A single option group without a 0 starts at its first real option; element 0 is the title,
    // hence the size test and index 1.
    if (row.Opt.size() == 1 && row.Opt[0].size() > 1 && !hasOption(row.Opt[0], 0))
        return static_cast<uint16_t>(row.Opt[0][1].Value);
    if ((kind == TypeKind::Dec || kind == TypeKind::Bit) && row.Opt.size() > 1) {
        // Each digit or bit at an option of its group: 0 where the group has it, else its first option.
        std::vector<int32_t> chosen;
        for (const OptGroup& group : row.Opt)
            chosen.push_back(hasOption(group, 0) || group.size() < 2 ? 0 : group[1].Value);
        return static_cast<uint16_t>(composeOptionValue(kind, chosen));
    }
    // Reached by rows whose single group offers 0, by Hex rows with several groups, and by rows
    // without options or of unknown type.
    return 0;
}

constexpr double kNoLoadShare = 0.35;      // of the rated current: magnetising, at no load
constexpr double kLoadShare = 0.40;        // of the rated current: the load at the base frequency
constexpr double kAccelerateShare = 0.60;  // of the rated current, added while accelerating
constexpr double kDecelerateShare = 0.25;  // of the rated current, added while decelerating
constexpr double kCurrentLag = 0.2;        // s: the current's time constant
constexpr double kPowerFactor = 0.85;
constexpr double kPi = 3.14159265358979323846;

// Lowers ASCII letters only, so the UTF-8 bytes of Chinese names pass unchanged. Leading spaces
// go, trailing ones stay, which does no harm to a prefix match.
std::string lowerTrimmed(std::string_view text) {
    std::string out;
    for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    const auto first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

MonitorQuantity monitorQuantity(std::string_view name) {
    const std::string n = lowerTrimmed(name);
    // Tested before the prefixes, so that a name such as "Running frequency at fault" isn't taken
    // for the live frequency.
    if (n.find("fault") != std::string::npos || n.find("failure") != std::string::npos ||
        n.find("故障") != std::string::npos)
        return MonitorQuantity::None;
    struct Prefix {
        std::string_view text;
        MonitorQuantity quantity;
    };
    // Matched at the start of the name, so a unit or remark after it doesn't matter. The entries
    // must be in lower case, as the name has been lowered.
    static constexpr Prefix kPrefixes[] = {
        {"running frequency", MonitorQuantity::RunningFrequency},
        {"runing frequency", MonitorQuantity::RunningFrequency},
        {"运行频率", MonitorQuantity::RunningFrequency},
        {"set frequency", MonitorQuantity::SetFrequency},
        {"设定频率", MonitorQuantity::SetFrequency},
        {"bus voltage", MonitorQuantity::BusVoltage},
        {"母线电压", MonitorQuantity::BusVoltage},
        {"output voltage", MonitorQuantity::OutputVoltage},
        {"输出电压", MonitorQuantity::OutputVoltage},
        {"output current", MonitorQuantity::OutputCurrent},
        {"输出电流", MonitorQuantity::OutputCurrent},
        {"output power", MonitorQuantity::OutputPower},
        {"输出功率", MonitorQuantity::OutputPower},
        {"output torque", MonitorQuantity::OutputTorque},
        {"输出转矩", MonitorQuantity::OutputTorque},
    };
    for (const Prefix& p : kPrefixes)
        if (startsWith(n, p.text))
            return p.quantity;
    return MonitorQuantity::None;
}

DriveModel::DriveModel(const VDX_data& table, DriveBehaviour behaviour, Clock::time_point now)
    : commandSource_(table.VDX_RUN_command_source),
      frequencySource_(table.VDX_Frequency_source),
      frequencySourceValue_(table.VDX_Frequency_source_value),
      runHz_(table.VDX_RUN_HZ),
      behaviour_(behaviour),
      start_(now),
      runStart_(now),
      last_(now) {
    // The fixed registers go in first. Later insertions use try_emplace or test for the address,
    // so a table row or monitor item can't take these over.
    cells_[kSpeedSetpointRegister] = Cell{Kind::Setpoint};
    cells_[kControlWordRegister] = Cell{Kind::Control};
    cells_[kStateRegister] = Cell{Kind::State};
    cells_[kFaultCodeRegister] = Cell{Kind::Fault};
    if (runHz_ != 0)
        cells_.try_emplace(runHz_, Cell{Kind::RunningFrequency});
    for (const VDX_code& row : table.VDX_code)
        if (!row.FirstMenu)
            addParameter(row);
    // A start value below or above a limit that another parameter sets moves to that limit,
    // so that every start value is one the drive would take (twice, for a limit of a limit).
    for (int pass = 0; pass < 2; ++pass) {
        for (Parameter& p : parameters_) {
            // Option rows have no limits to follow. Values changed earlier in the same pass are
            // already seen by later rows, and the second pass picks up a reference to a row
            // further down.
            if (p.kind != TypeKind::Numeric)
                continue;
            int32_t v = rawValue(p.value, p.isSigned);
            if (const std::optional<int32_t> lo = p.minRef ? referencedValue(*p.minRef) : std::nullopt; lo && v < *lo)
                v = *lo;
            if (const std::optional<int32_t> hi = p.maxRef ? referencedValue(*p.maxRef) : std::nullopt; hi && v > *hi)
                v = *hi;
            p.value = static_cast<uint16_t>(v);
        }
    }
    // Done after the table's rows, so that a real row with its own limits and options wins, and
    // before the monitor items, so that these can't claim the address.
    addImplicitParameter(commandSource_);
    addImplicitParameter(frequencySource_);
    for (const VDX_display& item : table.VDX_display) {
        if (item.Addr == 0)
            continue;
        Cell cell{Kind::Monitor};
        cell.quantity = monitorQuantity(item.Name);
        // decimalsOf returns -1 for a style that isn't a numeric type; such an item is shown
        // without decimals.
        cell.decimals = item.style.empty() ? 0 : std::max(0, decimalsOf(item.style));
        cells_.try_emplace(item.Addr, cell);
    }
    // Keeps the record items that have a parameter row in the table and drops the others. The row
    // is needed later for its address, decimals and maximum.
    for (const VDX_fault_record_row& item : table.VDX_fault_rows)
        for (const VDX_code& row : table.VDX_code)
            if (!row.FirstMenu && row.GroupAddr == item.GroupAddr && row.SerialAddr == item.SerialAddr)
                record_.push_back({item, row});
}

// Registers a row under its function-code address and, where it has one, its RAM address. Both
// cells carry the same index, so a value written through one is read back through the other.
void DriveModel::addParameter(const VDX_code& row) {
    Parameter p;
    p.value = initialValue(row);
    p.kind = typeKind(row.Types);
    p.isSigned = row.Signed;
    p.options = row.Opt;
    p.minRef = minReference(row.MinValue);
    p.maxRef = maxReference(row.MaxValue);
    p.min = row.MinValue;
    p.max = row.MaxValue;
    // Taken before the push: the cell must name the slot the parameter is about to get. The push
    // follows only when the address was free, which keeps indexes and slots in step.
    const std::size_t index = parameters_.size();
    const uint16_t fc = functionCodeAddress(row);
    if (!cells_.try_emplace(fc, Cell{Kind::Parameter, index}).second)
        return;  // an address taken twice keeps its first meaning
    parameters_.push_back(p);
    if (auto ram = ramWriteAddress(row))
        cells_.try_emplace(*ram, Cell{Kind::Parameter, index});
}

// Adds a header register that no table row has claimed, reachable at its RAM address and, below
// 0x1000, also at the matching 0xF000 address: 0x0002 is then also 0xF002. Must run after the rows
// are added.
void DriveModel::addImplicitParameter(uint16_t ram) {
    // A header register whose parameter row the table lacks still exists on the drive.
    if (ram == 0)
        return;  // a table without header registers
    if (cells_.count(ram) != 0)
        return;
    const std::size_t index = parameters_.size();
    parameters_.push_back(Parameter{});
    cells_[ram] = Cell{Kind::Parameter, index};
    const uint16_t fc = static_cast<uint16_t>(0xF000 + ram);  // group P_ of the RAM range 0x0000-0x0FFF
    if (ram < 0x1000)
        cells_.try_emplace(fc, Cell{Kind::Parameter, index});
}

// Current value of the parameter at an address, read with that parameter's own sign. Empty when
// the address is unknown or isn't a parameter; callers then treat the limit as absent.
std::optional<int32_t> DriveModel::referencedValue(uint16_t fc) const {
    auto it = cells_.find(fc);
    if (it == cells_.end() || it->second.kind != Kind::Parameter)
        return std::nullopt;
    const Parameter& p = parameters_[it->second.parameter];
    return rawValue(p.value, p.isSigned);
}

// Returns 0 when the raw word may be stored, otherwise the Modbus exception code to answer with.
// It changes nothing itself.
uint8_t DriveModel::checkParameter(const Parameter& p, uint16_t raw) const {
    switch (p.kind) {
        case TypeKind::Numeric: {
            const int32_t v = rawValue(raw, p.isSigned);
            // A referenced limit is looked up at each check, so the permitted range moves when the
            // other parameter is written. If the reference can't be resolved, that side has no
            // bound.
            const std::optional<int32_t> lo = p.minRef ? referencedValue(*p.minRef) : std::optional<int32_t>(p.min);
            const std::optional<int32_t> hi = p.maxRef ? referencedValue(*p.maxRef) : std::optional<int32_t>(p.max);
            if ((lo && v < *lo) || (hi && v > *hi))
                return kIllegalDataValue;
            return 0;
        }
        case TypeKind::Hex:
        case TypeKind::Dec:
        case TypeKind::Bit: {
            if (p.options.empty())
                return 0;
            // With one group the whole word is the option value, so it's compared directly,
            // without splitting.
            if (p.options.size() == 1)
                return hasOption(p.options[0], raw) ? 0 : kIllegalDataValue;
            if (p.kind == TypeKind::Hex)
                return 0;  // digit weights live in the option values; any composition is taken
            std::vector<int32_t> chosen;
            for (std::size_t g = 0; g < p.options.size(); ++g) {
                const int32_t v = optionGroupValue(p.kind, raw, g);
                if (!hasOption(p.options[g], v))
                    return kIllegalDataValue;
                chosen.push_back(v);
            }
            // Composing the group values again must give the same word. This refuses a word with
            // content that none of the groups accounts for, even though each group found a valid
            // option.
            return composeOptionValue(p.kind, chosen) == raw ? 0 : kIllegalDataValue;
        }
        case TypeKind::Unknown: return 0;
    }
    return 0;
}

// Looks at the parameter's present value, so writing the command source takes effect with the next
// control word. False when the register doesn't exist.
bool DriveModel::commandFromSerial() const {
    auto it = cells_.find(commandSource_);
    return it != cells_.end() && it->second.kind == Kind::Parameter &&
           parameters_[it->second.parameter].value == kCommandSourceSerial;
}

bool DriveModel::frequencyFromSerial() const {
    auto it = cells_.find(frequencySource_);
    return it != cells_.end() && it->second.kind == Kind::Parameter &&
           parameters_[it->second.parameter].value == frequencySourceValue_;
}

// In units of 0.01 Hz. The default steps in when the table lacks the parameter or its value isn't
// above 0, so the scaling of the setpoint never rests on a zero from the table.
uint16_t DriveModel::maxFrequency() const {
    auto v = referencedValue(kMaxFrequencyParameter);
    return v && *v > 0 ? static_cast<uint16_t>(*v) : behaviour_.defaultMaxFrequency;
}

// Signed target in 0.01 Hz, negative for reverse. Decelerating and stopped drives aim at 0.
double DriveModel::targetFrequency() const {
    switch (mode_) {
        case Mode::Running: {
            if (!frequencyFromSerial())
                return 0;
            // The setpoint is a share of the maximum frequency, 10000 being all of it: 5000 with a
            // maximum of 5000 gives 2500, or 25.00 Hz. It's read as signed, so a negative word
            // becomes 0 instead of a large value; direction comes from the command alone.
            const int32_t sp = std::clamp<int32_t>(rawValue(setpoint_, true), 0, 10000);
            return direction_ * static_cast<double>(sp) * maxFrequency() / 10000.0;
        }
        // Jogging uses its own frequency and ignores both the setpoint and the frequency source.
        case Mode::Jogging: return direction_ * static_cast<double>(behaviour_.jogFrequency);
        default: return 0;
    }
}

// Moves frequency, current and mode forward to now in one step, however long the interval was.
void DriveModel::advance(Clock::time_point now) {
    // A time that isn't later changes nothing, so write may call this again with the time handle
    // has already used.
    if (now <= last_)
        return;
    const double seconds = std::chrono::duration<double>(now - last_).count();
    // Updated for a stopped drive too; otherwise the first step after a start would ramp across
    // the whole standstill.
    last_ = now;
    if (mode_ == Mode::Stopped) {
        frequency_ = 0;
        current_ = 0;
        ramp_ = 0;
        return;
    }
    // The floor of one millisecond keeps the division below from dividing by zero when the ramp
    // time is 0.
    const double ramp = std::max<double>(1e-3, std::chrono::duration<double>(behaviour_.rampTime).count());
    // A maximum of 5000 and a ramp of 10 s give 500 a second, that is 5 Hz a second.
    const double rate = maxFrequency() / ramp;  // 0.01 Hz a second
    const double step = rate * seconds;
    const double target = targetFrequency();
    const double before = frequency_;
    // The part of the interval spent on the ramp, and the rest at the target.
    const double rampSeconds = rate > 0 ? std::min(seconds, std::abs(target - before) / rate) : 0;
    // Landing exactly on the target, not near it, is what lets the equality tests below work,
    // including the one that ends a deceleration.
    if (std::abs(target - frequency_) <= step)
        frequency_ = target;
    else
        frequency_ += target > frequency_ ? step : -step;
    if (rampSeconds > 0) {
        // Speeding up means a larger magnitude without a change of sign. Going from 2000 to -2000
        // counts as braking at first, because the product is negative; once the frequency is below
        // 0, the next steps count as accelerating. A start from 0 gives a product of 0 and counts
        // as accelerating.
        const bool accelerating = std::abs(target) > std::abs(before) && target * before >= 0;
        ramp_ = accelerating ? 1 : -1;
        const double extra = accelerating ? kAccelerateShare : kDecelerateShare;
        // The extra current applies just for the time spent on the ramp; the remainder of the
        // interval settles towards the steady current further down.
        settleCurrent(steadyCurrent() + extra * behaviour_.ratedCurrent, rampSeconds);
    }
    if (frequency_ == target)
        ramp_ = 0;
    if (seconds > rampSeconds)
        settleCurrent(steadyCurrent(), seconds - rampSeconds);
    // A commanded deceleration ends here. A running drive whose setpoint is 0 also reaches 0 but
    // stays in its mode.
    if (mode_ == Mode::Decelerating && frequency_ == 0) {
        mode_ = Mode::Stopped;
        current_ = 0;
        ramp_ = 0;
    }
}

// Current towards which the drive settles at its present frequency. At the base frequency that's
// 0.35 + 0.40 = 0.75 of the rated current; the cap of 1.2 on the load limits it to 0.83.
double DriveModel::steadyCurrent() const {
    const double base = std::max<double>(behaviour_.baseFrequency, 1);
    const double load = std::min(std::abs(frequency_) / base, 1.2);
    return behaviour_.ratedCurrent * (kNoLoadShare + kLoadShare * load);
}

// Exact solution of a first-order lag, so for a constant target the result is the same whether the
// time passes in one step or in many. After 0.2 s about 37 % of the gap is left.
void DriveModel::settleCurrent(double target, double seconds) {
    current_ = target + (current_ - target) * std::exp(-seconds / kCurrentLag);
}

double DriveModel::outputVoltage() const {
    if (mode_ == Mode::Stopped)
        return 0;
    // V/f: proportional to the frequency up to the base frequency, the rated voltage above it.
    const double base = std::max<double>(behaviour_.baseFrequency, 1);
    // The ratio is capped at 1, so the rated voltage is never exceeded however high the frequency.
    return behaviour_.ratedVoltage * std::min(std::abs(frequency_) / base, 1.0);
}

double DriveModel::outputCurrent() const {
    return mode_ == Mode::Stopped ? 0 : current_;
}

// Three-phase active power in kW: 380 V and 9 A give about 5.04.
double DriveModel::outputPower() const {
    return std::sqrt(3.0) * outputVoltage() * outputCurrent() * kPowerFactor / 1000.0;
}

// In percent, with the no-load current as 0 and the rated current as 100. The steady current at
// the base frequency gives 0.40 / 0.65, about 62 %. Currents below no load give 0, not a negative
// torque.
double DriveModel::outputTorque() const {
    if (mode_ == Mode::Stopped || behaviour_.ratedCurrent <= 0)
        return 0;
    const double noLoad = kNoLoadShare * behaviour_.ratedCurrent;
    return std::max(0.0, 100.0 * (current_ - noLoad) / (behaviour_.ratedCurrent - noLoad));
}

double DriveModel::busVoltage() const {
    // The rectifier's ripple, a sag under load, and a rise while the motor feeds back on a deceleration.
    const double t = std::chrono::duration<double>(last_.time_since_epoch()).count();
    // Driven by last_, not by the real clock, so the values within one request agree and the same
    // times give the same ripple. It stays within 2.2 V either way.
    const double ripple = 1.5 * std::sin(2 * kPi * t / 0.29) + 0.7 * std::sin(2 * kPi * t / 0.071);
    const double sag = behaviour_.ratedCurrent > 0 ? 4.0 * outputCurrent() / behaviour_.ratedCurrent : 0;
    // ramp_ is negative while advance last left the drive on a ramp that wasn't accelerating.
    const double feedback = ramp_ < 0 ? 18.0 : 0.0;
    return behaviour_.busVoltage + ripple - sag + feedback;
}

uint16_t DriveModel::stateValue() const {
    if (mode_ == Mode::Stopped)
        return static_cast<uint16_t>(DriveState::Stopped);
    // The sign of the actual frequency decides, so a drive told to reverse reports its old
    // direction until it has passed 0. At exactly 0 the commanded direction counts.
    const bool forward = frequency_ > 0 || (frequency_ == 0 && direction_ > 0);
    return static_cast<uint16_t>(forward ? DriveState::RunningForward : DriveState::RunningReverse);
}

uint16_t DriveModel::runningFrequency() const {
    return static_cast<uint16_t>(std::lround(std::abs(frequency_)));
}

uint16_t DriveModel::monitorValue(uint16_t address, const Cell& cell) const {
    if (cell.pinned)
        return cell.value;
    // Scales to the item's decimals and limits to a 16-bit word: 50 Hz with two decimals is 5000.
    // Negative values become 0.
    const auto word = [&cell](double value) {
        const double raw = std::round(value * std::pow(10.0, cell.decimals));
        return static_cast<uint16_t>(std::clamp(raw, 0.0, 65535.0));
    };
    switch (cell.quantity) {
        case MonitorQuantity::None: break;
        // Frequencies are kept in 0.01 Hz, so they're divided to Hz before word applies the item's
        // own decimals.
        case MonitorQuantity::RunningFrequency: return word(std::abs(frequency_) / 100.0);
        case MonitorQuantity::SetFrequency: return word(std::abs(targetFrequency()) / 100.0);
        case MonitorQuantity::BusVoltage: return word(busVoltage());
        case MonitorQuantity::OutputVoltage: return word(outputVoltage());
        case MonitorQuantity::OutputCurrent: return word(outputCurrent());
        case MonitorQuantity::OutputPower: return word(outputPower());
        case MonitorQuantity::OutputTorque: return word(outputTorque());
    }
    // Something that moves with the drive, different for every register.
    const unsigned base = (address * 37u) % 1000u;
    const unsigned live = static_cast<unsigned>(runningFrequency()) * ((address % 7u) + 1u) / 10u;
    return static_cast<uint16_t>(base + live);
}

std::optional<uint16_t> DriveModel::read(uint16_t address) const {
    auto it = cells_.find(address);
    if (it == cells_.end())
        return std::nullopt;
    const Cell& c = it->second;
    // A pinned value goes before the computed one, whatever the register would otherwise show.
    if (c.pinned)
        return c.value;
    switch (c.kind) {
        case Kind::Parameter: return parameters_[c.parameter].value;
        case Kind::Setpoint: return setpoint_;
        case Kind::Control: return controlWord_;
        case Kind::State: return stateValue();
        case Kind::Fault: return fault_;
        case Kind::RunningFrequency: return runningFrequency();
        case Kind::Monitor: return monitorValue(address, c);
    }
    return std::nullopt;
}

// Carries out a control word and returns 0 or an exception code. A run or jog command during a
// fault is answered as accepted but has no effect.
uint8_t DriveModel::control(uint16_t code) {
    if (code < 1 || code > 7)
        return kIllegalDataValue;
    // Stored before the source is tested, so the register reads back the last valid word even when
    // the drive doesn't obey it.
    controlWord_ = code;
    if (!commandFromSerial())
        return 0;  // taken, but the drive listens to another command source
    switch (static_cast<DriveCommand>(code)) {
        case DriveCommand::RunForward:
        case DriveCommand::RunReverse:
            if (fault_ == 0) {
                // The run time counts from standstill: repeating the command, reversing or
                // changing from jog to run doesn't restart it. last_ is the present here because
                // write has already advanced.
                if (mode_ == Mode::Stopped)
                    runStart_ = last_;
                mode_ = Mode::Running;
                direction_ = code == 1 ? 1 : -1;
            }
            break;
        case DriveCommand::JogForward:
        case DriveCommand::JogReverse:
            if (fault_ == 0) {
                if (mode_ == Mode::Stopped)
                    runStart_ = last_;
                mode_ = Mode::Jogging;
                direction_ = code == 3 ? 1 : -1;
            }
            break;
        case DriveCommand::CoastStop:
            mode_ = Mode::Stopped;
            frequency_ = 0;
            current_ = 0;
            ramp_ = 0;
            break;
        case DriveCommand::DecelerateStop:
            // Without this test a stop sent to a stopped drive would make it report a running
            // state until the next advance.
            if (mode_ != Mode::Stopped)
                mode_ = Mode::Decelerating;
            break;
        // Clears the code and leaves mode_ alone, so a tripped drive stands still until a new run
        // or jog command.
        case DriveCommand::FaultReset: fault_ = 0; break;
    }
    return 0;
}

uint8_t DriveModel::write(uint16_t address, uint16_t value, Clock::time_point now) {
    // The time up to now must pass under the old values; otherwise a new setpoint or command would
    // act on the interval before it arrived.
    advance(now);
    auto it = cells_.find(address);
    if (it == cells_.end())
        return kIllegalDataAddress;
    Cell& c = it->second;
    switch (c.kind) {
        case Kind::Parameter: {
            Parameter& p = parameters_[c.parameter];
            // The check comes before the store, so a refused write leaves the parameter as it was.
            if (const uint8_t refused = checkParameter(p, value))
                return refused;
            p.value = value;
            return 0;
        }
        case Kind::Setpoint: setpoint_ = value; return 0;
        case Kind::Control: return control(value);
        default: return kIllegalDataAddress;  // read-only status and monitor registers
    }
}

// Sets a register directly, past limits, options and read-only rules; false for an unknown
// address. A control word set this way isn't carried out, and a fault code neither stops the drive
// nor enters the fault record; injectFault does both.
bool DriveModel::setRegister(uint16_t address, uint16_t value) {
    auto it = cells_.find(address);
    if (it == cells_.end())
        return false;
    Cell& c = it->second;
    switch (c.kind) {
        case Kind::Parameter: parameters_[c.parameter].value = value; break;
        case Kind::Setpoint: setpoint_ = value; break;
        case Kind::Control: controlWord_ = value; break;
        case Kind::Fault: fault_ = value; break;
        default:
            // Status and monitor registers are computed on reading, so a set value holds only by
            // being pinned over the computation.
            c.pinned = true;
            c.value = value;
            break;
    }
    return true;
}

// Trips the drive with a code. Code 0 clears the fault without a record entry and without
// restarting anything.
void DriveModel::injectFault(uint16_t code) {
    if (code != 0)
        recordFault(code);  // before the drive stops: the record keeps the moment of the trip
    fault_ = code;
    if (code != 0) {
        mode_ = Mode::Stopped;
        frequency_ = 0;
        current_ = 0;
        ramp_ = 0;
    }
}

// Value of one record item at the moment of the trip, as the raw word its row expects. It must run
// while mode_, frequency_ and direction_ still show the drive before the stop.
uint16_t DriveModel::snapshot(FaultRecordItem item, uint16_t code, const VDX_code& row) const {
    // A 4 kW drive on a 380 V supply: 9 A rated current, 540 V on the DC bus.
    constexpr double kRatedCurrent = 9.0;
    constexpr double kBusVoltage = 540.0;
    const bool running = mode_ != Mode::Stopped;
    const double hz = runningFrequency() / 100.0;
    const double load = maxFrequency() > 0 ? runningFrequency() / static_cast<double>(maxFrequency()) : 0;
    double value = 0;
    switch (item) {
        case FaultRecordItem::FaultType: value = code; break;
        case FaultRecordItem::Frequency: value = hz; break;
        // Full frequency with code 2 gives 9 * 0.90 * 2.3 = 18.63 A, stored as 1863 in a row with
        // two decimals.
        case FaultRecordItem::Current: {
            // The family's codes: 1 inverter unit, 2 to 4 overcurrent, 10 and 11 overload.
            const double factor = code >= 1 && code <= 4 ? 2.3 : (code == 10 || code == 11) ? 1.5 : 1.0;
            value = running ? kRatedCurrent * (0.35 + 0.55 * load) * factor : 0;
            break;
        }
        case FaultRecordItem::BusVoltage:
            // 5 to 7 overvoltage, 9 undervoltage; a decelerating motor feeds the bus.
            value = code >= 5 && code <= 7 ? 785.0
                    : code == 9            ? 318.0
                                           : kBusVoltage + (mode_ == Mode::Decelerating ? 35.0 : 0.0) - 6.0 * load;
            break;
        // The bits add up: a drive running in reverse that trips with code 15 gives 2 + 8 = 10.
        case FaultRecordItem::InputTerminals:
            // DI1 forward, DI2 reverse, DI4 the external fault input (code 15).
            value = (running ? (direction_ > 0 ? 1 : 2) : 0) | (code == 15 ? 8 : 0);
            break;
        case FaultRecordItem::OutputTerminals:
            // DO1 "running", the relay "fault output" closes at the trip.
            value = (running ? 1 : 0) | 4;
            break;
        case FaultRecordItem::PowerOnTime: value = std::chrono::duration<double>(last_ - start_).count() / 60.0; break;
        case FaultRecordItem::RunningTime:
            value = running ? std::chrono::duration<double>(last_ - runStart_).count() / 60.0 : 0;
            break;
    }
    // A fault code is stored as it is, whatever the row's type says. For other items a non-numeric
    // type gives -1, which the next line treats as no decimals.
    const int decimals = item == FaultRecordItem::FaultType ? 0 : decimalsOf(row.Types);
    double raw = std::round(value * std::pow(10.0, std::max(decimals, 0)));
    // A maximum that refers to another parameter, or isn't above 0, gives no usable cap, so the
    // range of the word applies.
    const bool limited = !maxReference(row.MaxValue) && row.MaxValue > 0;
    raw = std::clamp(raw, 0.0, limited ? static_cast<double>(row.MaxValue) : 65535.0);
    return static_cast<uint16_t>(raw);
}

// Shifts the record by one fault and writes the new one at age 0. With ages 0 to 2, age 2 takes
// age 1, age 1 takes age 0, and then age 0 is filled. Values go in without checkParameter.
void DriveModel::recordFault(uint16_t code) {
    // Null when the row's address is held by something other than a parameter, such as a fixed
    // register; that item is then skipped.
    const auto cellOf = [this](const VDX_code& row) -> Parameter* {
        auto it = cells_.find(functionCodeAddress(row));
        return it != cells_.end() && it->second.kind == Kind::Parameter ? &parameters_[it->second.parameter] : nullptr;
    };
    int oldest = 0;
    for (const RecordParameter& r : record_) oldest = std::max<int>(oldest, r.item.Age);
    // Each item of an older fault takes the item of the fault after it, the oldest first.
    for (int age = oldest; age > 0; --age) {
        for (const RecordParameter& older : record_) {
            if (older.item.Age != age)
                continue;
            for (const RecordParameter& newer : record_) {
                // Pairs rows of the same item exactly one fault apart. An older item without such
                // a partner keeps its value.
                if (newer.item.Item != older.item.Item || newer.item.Age + 1 != age)
                    continue;
                Parameter* to = cellOf(older.row);
                // The raw word is copied without rescaling, so both rows need the same decimals
                // for the reading to keep its meaning.
                const Parameter* from = cellOf(newer.row);
                if (to && from)
                    to->value = from->value;
            }
        }
    }
    // Comes last, since until the shift is done these rows still hold the previous fault.
    for (const RecordParameter& latest : record_)
        if (latest.item.Age == 0)
            if (Parameter* p = cellOf(latest.row))
                p->value = snapshot(latest.item.Item, code, latest.row);
}

// Answers one Modbus request given as function code and data, without station address or checksum.
// An empty request gets an empty reply; errors get the function code with its top bit set and an
// exception code.
std::vector<uint8_t> DriveModel::handle(std::span<const uint8_t> pdu, Clock::time_point now) {
    advance(now);
    if (pdu.empty())
        return {};
    const uint8_t fc = pdu[0];
    const auto exception = [fc](uint8_t code) { return std::vector<uint8_t>{static_cast<uint8_t>(fc | 0x80), code}; };
    if (fc != kReadHoldingRegisters && fc != kWriteSingleRegister)
        return exception(kIllegalFunction);
    // Both supported requests are one byte of function code and two 16-bit words, high byte first.
    if (pdu.size() != 5)
        return exception(kIllegalDataValue);
    const uint16_t address = static_cast<uint16_t>(pdu[1] << 8 | pdu[2]);
    const uint16_t word = static_cast<uint16_t>(pdu[3] << 8 | pdu[4]);
    if (fc == kWriteSingleRegister) {
        if (const uint8_t refused = write(address, word, now))
            return exception(refused);
        // A successful single-register write is confirmed by echoing the request.
        return std::vector<uint8_t>(pdu.begin(), pdu.end());
    }
    // 125 registers is the protocol's limit; their 250 bytes still fit the one-byte count in the
    // reply.
    if (word < 1 || word > 125)
        return exception(kIllegalDataValue);
    // A count the protocol permits but this drive doesn't is answered as an address error, unlike
    // the value error above.
    if (word > behaviour_.maxReadQuantity)
        return exception(kIllegalDataAddress);
    std::vector<uint8_t> reply{fc, static_cast<uint8_t>(word * 2)};
    // Counted in 32 bits so that a read past 0xFFFF doesn't wrap to address 0: two registers from
    // 0xFFFF fail at 0x10000. One unknown address fails the whole read, and the part already
    // collected is dropped.
    for (uint32_t a = address; a < address + word; ++a) {
        const auto v = a <= 0xFFFF ? read(static_cast<uint16_t>(a)) : std::nullopt;
        if (!v)
            return exception(kIllegalDataAddress);
        reply.push_back(static_cast<uint8_t>(*v >> 8));
        reply.push_back(static_cast<uint8_t>(*v & 0xFF));
    }
    return reply;
}

}  // namespace vdx::sim
