// Prints one compiled model table as JSON, for review: catalogue-dump VDX_data_LX350
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "models/catalogue.h"
#include "models/rules.h"

namespace {

// Looks up one model table by name and prints it as a single JSON object on standard output, or
// lists the table names with --list. dumpTable walks the parameter rows, monitor items, faults and
// fault record, taking codes, addresses and limit texts from the vdx rule functions so that the
// output shows derived values beside the raw fields. main calls nameModelTables before it touches
// the catalogue, and problems go to standard error with exit status 2.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Rows keep the table's order because they go into arrays. QJsonObject sorts its keys, so the
// order of the assignments below does not affect the output.
QJsonObject dumpTable(const vdx::CatalogueEntry& entry) {
    VDX_data& t = *entry.table;
    QJsonArray rows;
    for (std::size_t i = 0; i < t.VDX_code.size(); ++i) {
        const VDX_code& r = t.VDX_code[i];
        QJsonObject o;
        // Texts are matched to rows by index alone. A row past the end of the language table gets
        // null strings instead of reading out of bounds.
        const LanguageRow* lang = i < t.VDX_language.size() ? &t.VDX_language[i] : nullptr;
        o["header"] = r.FirstMenu;
        o["group"] = r.GroupAddr;
        o["serial"] = r.SerialAddr;
        o["cn"] = lang ? qs((*lang)[0]) : QString();
        o["en"] = lang ? qs((*lang)[1]) : QString();
        o["types"] = qs(r.Types);
        o["signed"] = r.Signed;
        o["min"] = r.MinValue;
        o["max"] = r.MaxValue;
        o["unit"] = qs(r.Unit);
        QJsonArray groups;
        for (const auto& g : r.Opt) {
            QJsonArray items;
            for (const auto& opt : g) items.append(QJsonArray{qs(opt.Name), opt.Value});
            groups.append(items);
        }
        o["opt"] = groups;
        // A header row stands for a whole group, so it gets the group's prefix, and its limit
        // texts below are left without content.
        o["code"] = QString::fromStdString(r.FirstMenu ? vdx::groupPrefix(r.GroupAddr) : vdx::parameterCode(r));
        o["fc"] = vdx::functionCodeAddress(r);
        const auto ram = vdx::ramWriteAddress(r);
        // The key is written even without a RAM address, as JSON null, so the rows all have the
        // same keys.
        o["ram"] = ram ? QJsonValue(*ram) : QJsonValue(QJsonValue::Null);
        o["min_text"] = r.FirstMenu ? QString() : QString::fromStdString(vdx::limitText(r.MinValue, true, r.Types));
        o["max_text"] = r.FirstMenu ? QString() : QString::fromStdString(vdx::limitText(r.MaxValue, false, r.Types));
        rows.append(o);
    }
    QJsonArray monitor;
    for (const auto& m : t.VDX_display)
        monitor.append(QJsonObject{{"name", qs(m.Name)}, {"addr", m.Addr}, {"style", qs(m.style)}});
    QJsonArray faults;
    for (const VDX_fault& f : t.VDX_faults) faults.append(QJsonArray{f.Code, qs(f.En), qs(f.Cn)});
    QJsonArray record;
    for (const VDX_fault_record_row& r : t.VDX_fault_rows) {
        // parameterCode takes a full row, so a temporary one is filled with just the two address
        // fields of the record.
        VDX_code row;
        row.GroupAddr = r.GroupAddr;
        row.SerialAddr = r.SerialAddr;
        record.append(QJsonObject{{"code", QString::fromStdString(vdx::parameterCode(row))},
                                  {"item", qs(vdx::faultRecordItemName(r.Item))},
                                  {"age", r.Age}});
    }
    return QJsonObject{{"table", qs(entry.tableName)},
                       {"model", qs(t.VDX_model_name)},
                       {"run_hz", t.VDX_RUN_HZ},
                       {"cmd_source", t.VDX_RUN_command_source},
                       {"freq_source", t.VDX_Frequency_source},
                       {"freq_source_value", t.VDX_Frequency_source_value},
                       {"rows", rows},
                       {"monitor", monitor},
                       {"faults", faults},
                       {"fault_record", record}};
}

}  // namespace

int main(int argc, char** argv) {
    vdx::nameModelTables();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& e : vdx::catalogue())
            std::printf("%.*s\n", static_cast<int>(e.tableName.size()), e.tableName.data());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue-dump TABLE | --list\n");
        return 2;
    }
    const auto* entry = vdx::findTable(argv[1]);
    if (entry == nullptr) {
        std::fprintf(stderr, "unknown table: %s (try --list)\n", argv[1]);
        return 2;
    }
    const QByteArray json = QJsonDocument(dumpTable(*entry)).toJson(QJsonDocument::Indented);
    // Written by length as raw UTF-8 bytes, with no text formatting in between.
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return 0;
}
