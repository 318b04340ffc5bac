#pragma once
// Several fake drives on one line, for the scans: a transport factory whose
// transports reach the fake drive of the station they are set to. A station
// without a drive, or a line the drives do not hear (another rate or parity),
// stays silent: the read fails as a time-out and the clock moves on by the
// response time-out the scan gave. Every read is logged with its line and
// station; every open is counted.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/timing.h"
#include "link/fake_drive.h"
#include "link/modbus.h"
#include "link/settings.h"

namespace fakebus {

class FakeBus {
public:
    struct Ask {
        Modbusinis settings;  // the line and station asked
        vdx::LinkError outcome = vdx::LinkError::None;
    };

    explicit FakeBus(vdx::Clock& clock) : clock_(clock) {}

    // A drive at `station`; it answers only while its line is heard (see hears).
    vdx::FakeDrive& addDrive(uint8_t station) {
        std::lock_guard lock(mutex_);
        auto& slot = drives_[station];
        slot.drive = std::make_unique<vdx::FakeDrive>(clock_);
        slot.transport = slot.drive->connect();
        slot.transport->open();
        return *slot.drive;
    }
    // Which lines the drives hear; all unless set.
    void hears(std::function<bool(const Modbusinis&)> line) {
        std::lock_guard lock(mutex_);
        hears_ = std::move(line);
    }
    // Whether the transports can be moved from station to station (setStation).
    void setMovable(bool movable) {
        std::lock_guard lock(mutex_);
        movable_ = movable;
    }
    // What open() says for a line; empty opens.
    void failOpen(std::function<QString(const Modbusinis&)> why) {
        std::lock_guard lock(mutex_);
        openError_ = std::move(why);
    }

    vdx::TransportFactory factory() {
        return [this](const Modbusinis& s, const vdx::LinkTiming& t) -> std::unique_ptr<vdx::RegisterTransport> {
            return std::make_unique<Transport>(*this, s, t);
        };
    }

    std::vector<Ask> asks() const {
        std::lock_guard lock(mutex_);
        return asks_;
    }
    std::vector<uint8_t> stationsAsked() const {
        std::vector<uint8_t> out;
        for (const Ask& a : asks()) out.push_back(a.settings.InverterAddress);
        return out;
    }
    int opens() const {
        std::lock_guard lock(mutex_);
        return opens_;
    }

private:
    class Transport final : public vdx::RegisterTransport {
    public:
        Transport(FakeBus& bus, const Modbusinis& s, const vdx::LinkTiming& t) : bus_(bus), settings_(s), timing_(t) {}
        QString open() override {
            std::lock_guard lock(bus_.mutex_);
            const QString why = bus_.openError_ ? bus_.openError_(settings_) : QString();
            if (why.isEmpty()) {
                ++bus_.opens_;
                open_ = true;
            }
            return why;
        }
        void close() override { open_ = false; }
        bool isOpen() const override { return open_; }
        bool setStation(uint8_t station) override {
            std::lock_guard lock(bus_.mutex_);
            if (!bus_.movable_)
                return false;
            settings_.InverterAddress = station;
            return true;
        }
        vdx::ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override {
            vdx::ReadResult r;
            vdx::RegisterTransport* drive = nullptr;
            {
                std::lock_guard lock(bus_.mutex_);
                const auto it = bus_.drives_.find(settings_.InverterAddress);
                if (open_ && it != bus_.drives_.end() && (!bus_.hears_ || bus_.hears_(settings_)))
                    drive = it->second.transport.get();
            }
            if (!open_) {
                r.kind = vdx::LinkError::Closed;
            } else if (drive != nullptr) {
                r = drive->readHoldingRegisters(address, quantity);
            } else {
                bus_.clock_.sleepFor(timing_.responseTimeout);
                r.kind = vdx::LinkError::Timeout;
                r.error = QStringLiteral("Connection timed out");
            }
            std::lock_guard lock(bus_.mutex_);
            bus_.asks_.push_back(Ask{settings_, r.kind});
            return r;
        }
        vdx::WriteResult writeSingleRegister(uint16_t, uint16_t) override {
            vdx::WriteResult w;
            w.kind = vdx::LinkError::BadReply;
            return w;
        }

    private:
        FakeBus& bus_;
        Modbusinis settings_;
        const vdx::LinkTiming timing_;
        bool open_ = false;
    };

    struct Slot {
        std::unique_ptr<vdx::FakeDrive> drive;
        std::unique_ptr<vdx::RegisterTransport> transport;
    };

    vdx::Clock& clock_;
    // Protects everything below.
    mutable std::mutex mutex_;
    std::map<uint8_t, Slot> drives_;
    std::function<bool(const Modbusinis&)> hears_;
    std::function<QString(const Modbusinis&)> openError_;
    bool movable_ = true;
    std::vector<Ask> asks_;
    int opens_ = 0;
};

}  // namespace fakebus
