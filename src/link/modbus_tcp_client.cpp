/*
 * Reads and writes drive registers over a Modbus TCP socket, with libmodbus making the connection
 * and receiving replies while requests are framed and sent here. A read or write takes the mutex,
 * clears the recorded frames, builds a six-byte request and hands it to exchangeLocked, which
 * returns a reply already checked for header, unit and function; the caller then checks the
 * payload. The open flag and the connection are separate states: many failures drop the connection
 * but leave the client open, and the next transaction connects again. Functions ending in Locked
 * expect the caller to hold the mutex.
 */
#include "link/modbus_tcp_client.h"

#include <modbus/modbus.h>
#include <netdb.h>
#include <sys/socket.h>

#include <QDebug>

#include <algorithm>
#include <cerrno>

#include "link/modbus_client.h"
#include "link/register_map.h"

namespace vdx {

namespace {

// The unit id is the last of these seven bytes, so in a reply the function code is at index 7 and
// the byte count or exception code at index 8.
constexpr int kHeader = 7;  // MBAP: transaction id, protocol id, length, unit id

// The time-out as libmodbus takes it: seconds and microseconds below one second.
void setTimeout(int (*set)(modbus_t*, uint32_t, uint32_t), modbus_t* ctx, std::chrono::milliseconds ms) {
    set(ctx, static_cast<uint32_t>(ms.count() / 1000), static_cast<uint32_t>((ms.count() % 1000) * 1000));
}

// Writes all of `bytes` to the socket; 0, or the errno value of the failure.
int sendAll(int fd, const uint8_t* bytes, std::size_t length) {
    std::size_t done = 0;
    // send may take only part of the buffer, so the loop goes on from what was accepted. Without
    // MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which ends
    // the process by default, instead of giving EPIPE.
    while (done < length) {
        const ssize_t n = ::send(fd, bytes + done, length - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A return of 0 sets no errno, so it is reported as EPIPE, which exchangeLocked treats
            // as a lost connection.
            return n < 0 ? errno : EPIPE;
        }
    }
    return 0;
}

}  // namespace

ModbusTcpClient::ModbusTcpClient(const Modbusinis& settings, const LinkTiming& timing)
    : timing_(timing), unit_(settings.InverterAddress) {
    // A bad address does not fail the construction: its error text is kept and open() returns it.
    if (const auto parsed = parseTcpAddress(settings.Address, &addressError_))
        address_ = *parsed;
}

ModbusTcpClient::ModbusTcpClient(const TcpAddress& address, uint8_t unitId, const LinkTiming& timing)
    : timing_(timing), address_(address), unit_(unitId) {
    if (address_.host.isEmpty())
        addressError_ = QStringLiteral("No host to connect to");
    else if (address_.port == 0)
        addressError_ = QStringLiteral("Port 0 is not 1 to 65535");
}

ModbusTcpClient::~ModbusTcpClient() {
    close();
}

QString ModbusTcpClient::lostText() const {
    return QStringLiteral("Connection to %1 lost").arg(hostPort());
}

// Needs ctx_ to be null on entry, or the old context would leak. On each failure ctx_ is null
// again, and open_ is left to the caller.
QString ModbusTcpClient::connectLocked() {
    const QByteArray host = address_.host.toUtf8();
    const QByteArray port = QByteArray::number(address_.port);
    // libmodbus reports a host it cannot find as a refused connection: the
    // name is looked up here first, so that each failure says what it is.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int gai = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
    // Only the result code of the lookup matters; the connect below is given the host name again,
    // not these addresses.
    if (found != nullptr)
        ::freeaddrinfo(found);
    if (gai == EAI_NONAME || gai == EAI_AGAIN || gai == EAI_FAIL
#ifdef EAI_NODATA
        || gai == EAI_NODATA
#endif
    )
        return QStringLiteral("Cannot find host %1").arg(address_.host);
    if (gai != 0)
        return QStringLiteral("Cannot find host %1: %2")
            .arg(address_.host, QString::fromLocal8Bit(::gai_strerror(gai)));

    // This only makes the context; no connection is attempted until modbus_connect. The "pi"
    // variant takes host names and both IPv4 and IPv6.
    ctx_ = modbus_new_tcp_pi(host.constData(), port.constData());
    if (ctx_ == nullptr)
        return QStringLiteral("Cannot connect to %1: %2").arg(hostPort(), libmodbusText(errno));
    modbus_set_debug(ctx_, FALSE);  // no frame trace, ever
    // With recovery on, libmodbus would reconnect or flush on its own, behind the
    // drop-and-reconnect handling done here.
    modbus_set_error_recovery(ctx_, MODBUS_ERROR_RECOVERY_NONE);
    modbus_set_slave(ctx_, unit_);
    // The connect waits at most the response time-out.
    setTimeout(modbus_set_response_timeout, ctx_, timing_.responseTimeout);
    setTimeout(modbus_set_byte_timeout, ctx_, timing_.byteTimeout);
    errno = 0;
    if (modbus_connect(ctx_) != 0) {
        // Saved before dropLocked, whose close and free may change errno.
        const int err = errno;
        dropLocked();
        if (err == ECONNREFUSED)
            return QStringLiteral("%1 refused the connection: nothing listens there").arg(hostPort());
        if (err == ETIMEDOUT || err == EINPROGRESS)
            return QStringLiteral("%1 did not accept the connection within %2 ms")
                .arg(hostPort())
                .arg(timing_.responseTimeout.count());
        return QStringLiteral("Cannot connect to %1: %2").arg(hostPort(), libmodbusText(err));
    }
    return {};
}

void ModbusTcpClient::dropLocked() {
    if (ctx_ == nullptr)
        return;
    // modbus_free does not close the socket, so the close must come first. The null pointer then
    // makes a second drop harmless and tells exchangeLocked to connect anew.
    modbus_close(ctx_);
    modbus_free(ctx_);
    ctx_ = nullptr;
}

QString ModbusTcpClient::open() {
    std::lock_guard lock(mutex_);
    if (open_)
        return {};
    if (!addressError_.isEmpty())
        return addressError_;
    // The constructors take any unit id, so it is checked here before anything goes on the
    // network.
    if (!validUnitId(unit_))
        return QStringLiteral("Unit id %1 is outside 1 to 247 (or 255 for a gateway that ignores it)").arg(unit_);
    const QString error = connectLocked();
    if (!error.isEmpty())
        return error;
    open_ = true;
    return {};
}

void ModbusTcpClient::close() {
    std::lock_guard lock(mutex_);
    dropLocked();
    open_ = false;
}

void ModbusTcpClient::copyLastFrames(RawFrames& into) const {
    std::lock_guard lock(mutex_);
    frames_.copyTo(into);
}

bool ModbusTcpClient::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool ModbusTcpClient::setStation(uint8_t station) {
    std::lock_guard lock(mutex_);
    if (!validUnitId(station))
        return false;
    // Later requests take their unit id from unit_, so no reconnect is needed. If there is no
    // context now, connectLocked sets the id on the next one.
    unit_ = station;
    if (ctx_ != nullptr)
        modbus_set_slave(ctx_, unit_);
    return true;
}

ModbusTcpClient::Exchange ModbusTcpClient::exchangeLocked(const uint8_t* request, uint8_t* reply) {
    Exchange x;
    if (!open_) {
        x.kind = LinkError::Closed;
        x.error = QStringLiteral("Connection not open");
        return x;
    }
    if (ctx_ == nullptr) {
        // The connection was lost (or timed out) before: this transaction makes it again.
        x.error = connectLocked();
        // open_ stays true, so the transaction after this one tries to connect again.
        if (!x.error.isEmpty()) {
            x.kind = LinkError::Io;
            return x;
        }
    }
    // Each request has a transaction id of its own, and only the reply that
    // carries it answers it: a reply sent twice, or a gateway's exception
    // followed by the drive's late answer, is thrown away, never taken for
    // the answer to a later request. libmodbus gives a raw request the id 0,
    // so the header is made here and the frame sent on its socket.
    const uint16_t tid = ++transactionId_;
    // Twelve bytes: the first six header bytes, then the request, whose unit id lands at index 6
    // and completes the header.
    uint8_t adu[kHeader + 5];
    // Numbers go high byte first: id 258 is sent as 1, 2. The final 6 is the length field, which
    // counts the unit id and the five bytes after it.
    const uint8_t header[6] = {static_cast<uint8_t>(tid >> 8), static_cast<uint8_t>(tid & 0xFF), 0, 0, 0, 6};
    std::copy(header, header + 6, adu);
    std::copy(request, request + 6, adu + 6);
    frames_.setRequest(adu);
    const auto sent = std::chrono::steady_clock::now();
    if (const int err = sendAll(modbus_get_socket(ctx_), adu, sizeof adu); err != 0) {
        // Part of the frame may already be out, and a new request after it would be misread.
        dropLocked();
        x.kind = LinkError::Io;
        x.error = err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == EBADF
                      ? lostText()
                      : lostText() + QStringLiteral(": ") + libmodbusText(err);
        return x;
    }
    const auto deadline = sent + timing_.responseTimeout;
    int rc = 0;
    for (;;) {
        // With a 500 ms time-out and a stray after 300 ms, 200 ms are left for the next wait. The
        // cast truncates, so less than 1 ms counts as expired; the minimum of 1 below keeps a zero
        // or negative value from reaching libmodbus.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The reply's first byte is waited for until the request's own deadline, however many strays came first.
        setTimeout(modbus_set_response_timeout, ctx_, std::max(left, std::chrono::milliseconds(1)));
        errno = 0;
        rc = left.count() > 0 ? modbus_receive_confirmation(ctx_, reply) : -1;
        if (left.count() <= 0)
            errno = ETIMEDOUT;
        if (rc < 0) {
            const int err = errno;
            dropLocked();  // a late reply must not answer the next request
            if (err == ETIMEDOUT) {
                x.kind = LinkError::Timeout;
                x.error = libmodbusText(ETIMEDOUT);
            } else if (err == ECONNRESET || err == EPIPE || err == EBADF) {
                x.kind = LinkError::Io;
                x.error = lostText();
            } else if (err == EMBBADDATA || err == EMBMDATA || err == EMBBADEXC) {
                x.kind = LinkError::BadReply;
                x.error = libmodbusText(err);
            } else {
                x.kind = LinkError::Io;
                x.error = lostText() + QStringLiteral(": ") + libmodbusText(err);
            }
            return x;
        }
        const int replyTid = reply[0] << 8 | reply[1];
        const int protocol = reply[2] << 8 | reply[3];
        const int length = reply[4] << 8 | reply[5];
        // Nine bytes is the shortest reply, an exception with function and code. The length field
        // leaves out the six bytes up to its own end: a one-register read reply has 11 bytes and
        // says 5.
        if (rc < kHeader + 2 || protocol != 0 || length != rc - 6) {
            frames_.setReply({reply, static_cast<std::size_t>(rc)});
            dropLocked();  // the stream is out of step
            x.kind = LinkError::BadReply;
            x.error = QStringLiteral("Reply header does not fit the request (transaction %1, protocol %2, length %3)")
                          .arg(replyTid)
                          .arg(protocol)
                          .arg(length);
            return x;
        }
        if (replyTid == tid)
            break;
        // Another request's reply: repeated, or late after its request was answered otherwise.
        ++x.strays;
        qInfo().noquote() << QStringLiteral("%1: reply with transaction id %2 thrown away while waiting for %3")
                                 .arg(hostPort())
                                 .arg(replyTid)
                                 .arg(tid);
    }
    x.length = rc;
    frames_.setReply({reply, static_cast<std::size_t>(rc)});
    x.turnaround = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    // The frame was whole and carried the right id, so the connection is kept for this and the
    // later errors.
    if (reply[6] != request[0]) {
        x.kind = LinkError::ForeignStation;
        x.error = QStringLiteral("Reply from unit %1, not unit %2").arg(reply[6]).arg(request[0]);
        return x;
    }
    // An exception sets the top bit of the function code: function 3 comes back as 0x83. Such a
    // code in a reply of another length falls through to the function check below and becomes
    // BadReply.
    if (reply[7] == (request[1] | 0x80) && rc == kHeader + 2) {
        const int code = reply[8];
        if (code == 0 || code >= MODBUS_EXCEPTION_MAX) {
            x.kind = LinkError::BadReply;
            x.error = code == 0 ? QStringLiteral("Exception reply with the invalid code 0") : libmodbusText(EMBBADEXC);
            return x;
        }
        x.kind = LinkError::Exception;
        x.exceptionCode = code;
        // Both gateway texts name the unit. Other codes map to libmodbus error numbers by adding
        // the base, so code 2 gives its illegal data address text.
        if (code == MODBUS_EXCEPTION_GATEWAY_PATH)
            x.error = QStringLiteral("Gateway path unavailable: the gateway has no way to unit %1").arg(request[0]);
        else if (code == MODBUS_EXCEPTION_GATEWAY_TARGET)
            x.error = QStringLiteral("Gateway target device failed to respond: unit %1 did not answer the gateway")
                          .arg(request[0]);
        else
            x.error = libmodbusText(MODBUS_ENOBASE + code);
        return x;
    }
    if (reply[7] != request[1]) {
        x.kind = LinkError::BadReply;
        x.error = libmodbusText(EMBBADDATA);
    }
    return x;
}

ReadResult ModbusTcpClient::readHoldingRegisters(uint16_t address, uint16_t quantity) {
    std::lock_guard lock(mutex_);
    frames_.clear();
    ReadResult r;
    // Checked only while open, so that a closed client reports Closed from exchangeLocked whatever
    // the quantity.
    if (open_ && (quantity == 0 || quantity > MODBUS_MAX_READ_REGISTERS)) {
        r.kind = LinkError::BadReply;
        r.error = libmodbusText(EMBMDATA);
        return r;
    }
    const uint8_t request[6] = {unit_,
                                kReadHoldingRegisters,
                                static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(quantity >> 8),
                                static_cast<uint8_t>(quantity & 0xFF)};
    uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
    Exchange x = exchangeLocked(request, reply);
    // The reply buffer is uninitialised until a frame arrives, so the kind is tested first. For
    // two registers the reply must have 7 + 2 + 4 = 13 bytes and a byte count of 4.
    if (x.kind == LinkError::None && (x.length != kHeader + 2 + 2 * quantity || reply[8] != 2 * quantity)) {
        x.kind = LinkError::BadReply;
        x.error = libmodbusText(EMBBADDATA);
    }
    r.kind = x.kind;
    r.error = x.error;
    r.exceptionCode = x.exceptionCode;
    r.turnaround = x.turnaround;
    r.strays = x.strays;
    if (r.ok()) {
        r.values.resize(quantity);
        // Registers come high byte first from index 9: the second one is at 11 and 12, and bytes
        // 0x13, 0x88 give 5000.
        for (std::size_t i = 0; i < quantity; ++i)
            r.values[i] = static_cast<uint16_t>(reply[kHeader + 2 + 2 * i] << 8 | reply[kHeader + 3 + 2 * i]);
    }
    return r;
}

WriteResult ModbusTcpClient::writeSingleRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    // Cleared first, so a transaction that fails before sending does not leave the previous one's
    // bytes on record.
    frames_.clear();
    const uint8_t request[6] = {unit_,
                                kWriteSingleRegister,
                                static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value & 0xFF)};
    uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
    const Exchange x = exchangeLocked(request, reply);
    WriteResult w;
    w.kind = x.kind;
    w.error = x.error;
    w.exceptionCode = x.exceptionCode;
    w.turnaround = x.turnaround;
    w.strays = x.strays;
    // The unit id is left out of the comparison because exchangeLocked has checked it. A failure
    // here, like a time-out, does not prove that the drive kept its old value.
    if (w.ok() && (x.length != kHeader + 5 || !std::equal(request + 1, request + 6, reply + kHeader))) {
        // The echo repeats the request whole: function, address and value.
        w.kind = LinkError::BadReply;
        w.error = libmodbusText(EMBBADDATA);
    }
    return w;
}

}  // namespace vdx
