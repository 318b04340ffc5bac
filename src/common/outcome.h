#pragma once
// What a register transaction gave: the values or the kind of failure, with
// the error text the log shows and the words the user sees.

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace vdx {

// Why a transaction failed.
enum class LinkError {
    None,
    Closed,          // the port is not open (open failed or link closed)
    Timeout,         // no (complete) reply within the time-out
    BadCrc,          // reply with a wrong checksum
    ForeignStation,  // reply from another station
    BadReply,        // wrong function, byte count or write echo
    Exception,       // the drive answered with an exception (exceptionCode says which)
    Io,              // the port failed (device gone, write error)
};

struct ReadResult {
    std::vector<uint16_t> values;  // exactly the quantity asked for when ok()
    QString error;                 // the error text of the log; empty on success
    LinkError kind = LinkError::None;
    int exceptionCode = 0;  // the drive's exception code when kind is Exception
    // Times the request was sent again after a failure before this outcome
    // (the link's retry setting); 0 when the first try gave it.
    int retries = 0;
    // From sending the request to the end of its reply, when the transport
    // measured it (0 otherwise, and for a request without a reply).
    std::chrono::microseconds turnaround{0};
    // Frames thrown away while this request waited for its own reply: a reply
    // to another request (one repeated, one that came late, one whose
    // transaction id is another's). They never answer this request.
    int strays = 0;
    // Reads made before this one on the same link whose values are in doubt:
    // a frame came that no request was owed while the line was not known to
    // be in step, so the last `doubted` reads that gave values before this
    // one may have taken another request's reply. The caller reads them again.
    int doubted = 0;
    bool ok() const { return kind == LinkError::None; }
};

struct WriteResult {
    QString error;
    LinkError kind = LinkError::None;
    int exceptionCode = 0;
    int retries = 0;                          // as in ReadResult: a write sent again says so here
    std::chrono::microseconds turnaround{0};  // as in ReadResult
    int strays = 0;                           // as in ReadResult
    bool ok() const { return kind == LinkError::None; }
};

// Meaning of a Modbus exception code ("illegal data value" for 3); empty for
// codes without a standard meaning.
QString exceptionMeaning(int code);

// The failure in a few words for the user: "no reply", "exception 3 (illegal
// data value)", "wrong reply", "bad checksum", "reply from another station",
// "port not open", "port error: <text>". Empty for success.
QString failureWords(LinkError kind, int exceptionCode, const QString& error = {});

inline QString failureWords(const WriteResult& w) {
    return failureWords(w.kind, w.exceptionCode, w.error);
}
inline QString failureWords(const ReadResult& r) {
    return failureWords(r.kind, r.exceptionCode, r.error);
}

}  // namespace vdx
