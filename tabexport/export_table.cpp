#include "export_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "damaged_stretches.h"
#include "export_files.h"
#include "export_records.h"
#include "file_problem.h"
#include "finding_report.h"
#include "json_text.h"
#include "memo_file.h"
#include "memo_text.h"
#include "not_a_table.h"
#include "platform.h"
#include "progress_line.h"
#include "rejects_file.h"
#include "report.h"
#include "table_facts.h"
#include "table_head.h"
#include "flag_scan.h"
#include "table_layout.h"
#include "table_source.h"

namespace tabkit {

namespace {

// Records are read a block at a time, small enough to stay in the cache
// while their values are written.
constexpr std::size_t READ_BLOCK = std::size_t{256} << 10;
constexpr std::uint8_t NULLABLE_FLAG = 0x02;

// Where each column's value comes from in the record.
struct ColumnSource {
    RecordField field;
    int null_bit = -1;     // its bit in _NullFlags, where it may be null
    int varying_bit = -1;  // V and Q: its bit there, set where it holds fewer bytes than its length
};

struct TableColumns {
    std::vector<ColumnSource> sources;
    std::vector<ExportColumn> columns;
    const RecordField* null_flags = nullptr;
};

ColumnType column_type(const RecordField& field)
{
    // Numbers SQLite would round (more digits than a double keeps) stay text.
    const std::uint32_t digits = field.length - (field.decimals > 0 ? 1U : 0U);
    switch (field.type) {
    case 'N':
    case 'F':
        if (field.decimals == 0 && field.length <= 18) {
            return ColumnType::integer;
        }
        return digits <= 15 ? ColumnType::numeric : ColumnType::text;
    case 'I':
    case '+': return ColumnType::integer;
    case 'Y': return ColumnType::numeric;
    case 'B': return field.length == 8 ? ColumnType::real : ColumnType::blob;
    case 'L': return ColumnType::integer;
    case 'G':
    case 'P':
    case 'W':
    case 'Q': return ColumnType::blob;
    case 'C':
    case 'V':
    case 'M':
    case 'D':
    case 'T': return ColumnType::text;
    default: return ColumnType::blob;
    }
}

std::string folded(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return lower;
}

// A name no column before it has, in any case (SQLite refuses two alike, and
// a JSON reader keeps one of them): a second NAME is NAME_2, a third NAME_3.
std::string unique_name(const std::string& name, const std::vector<ExportColumn>& before)
{
    const auto taken = [&](const std::string& candidate) {
        for (const ExportColumn& column : before) {
            if (folded(column.name) == folded(candidate)) {
                return true;
            }
        }
        return folded(candidate) == "_record" || folded(candidate) == "_deleted";
    };
    std::string unique = name;
    for (int n = 2; taken(unique); ++n) {
        unique = name + "_" + std::to_string(n);
    }
    return unique;
}

TableColumns table_columns(const std::vector<RecordField>& fields, std::uint32_t record_size,
                           const TextEncoding& encoding)
{
    TableColumns table;
    int bit = 0;
    for (const RecordField& field : fields) {
        if (field.offset + field.length > record_size) {
            break;
        }
        if (is_null_flags(field)) {
            table.null_flags = &field;
            continue;
        }
        ColumnSource source{field, -1, -1};
        // Visual FoxPro gives a V or Q field a bit first, then each field that may be null one.
        if (field.type == 'V' || field.type == 'Q') {
            source.varying_bit = bit++;
        }
        if ((field.flags & NULLABLE_FLAG) != 0) {
            source.null_bit = bit++;
        }
        table.sources.push_back(source);
        table.columns.push_back(
            {unique_name(text_as_utf8(field.name, encoding), table.columns), column_type(field), field.length});
    }
    return table;
}

bool flag_bit(std::span<const std::uint8_t> record, const RecordField* flags, int bit)
{
    if (flags == nullptr || bit < 0 || static_cast<std::uint32_t>(bit / 8) >= flags->length) {
        return false;
    }
    return (record[flags->offset + static_cast<std::uint32_t>(bit / 8)] >> (bit % 8) & 1) != 0;
}

// What a run needs while it writes the rows.
struct ExportState {
    const ExportSettings& settings;
    const TableColumns& table;
    TextForm text;
    MemoReader memo;
    ExportOutput output;
    OutputFile problems;
    std::int64_t exported = 0;
    std::int64_t deleted_left_out = 0;
    std::int64_t problem_values = 0;
    bool problems_failed = false;
    int problems_error = 0;
};

void note_value_problem(ExportState& run, std::int64_t number, const RecordField& field,
                        std::span<const std::uint8_t> bytes, const std::string& why)
{
    ++run.problem_values;
    if (run.problems.file == nullptr || run.problems_failed) {
        return;
    }
    const std::string line = "record " + std::to_string(number) + ", field " + utf8_visible(field.name) + " (" +
                             std::string(1, field.type) + "): \"" +
                             utf8_visible(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) +
                             "\"" + (why.empty() ? "" : ": " + why) + "\n";
    if (std::fputs(line.c_str(), run.problems.file) < 0) {
        run.problems_failed = true;
        run.problems_error = errno;
    }
}

ExportValue memo_value(ExportState& run, std::int64_t number, const RecordField& field,
                       std::span<const std::uint8_t> bytes, const ExportValue& pointer)
{
    const Memo memo = read_memo(run.memo, static_cast<std::uint32_t>(std::stoul(pointer.text)));
    ExportValue value;
    if (!memo.found) {
        note_value_problem(run, number, field, bytes, "memo block " + pointer.text + ": " + memo.why);
        value.problem = true;
        return value;
    }
    if (memo.data.empty()) {
        return value;  // an empty memo is no value, as blank text is none
    }
    if (field.type == 'M' && memo.text) {
        value.kind = ExportKind::text;
        value.text = text_as_utf8(memo.data, run.text.encoding);
    } else {
        value.kind = ExportKind::bytes;
        value.text = memo.data;
    }
    return value;
}

// A value of any type as an ExportValue, a memo's text read, a problem noted.
void read_column(ExportState& run, std::int64_t number, std::span<const std::uint8_t> record, std::size_t k,
                 ExportValue& value)
{
    const ColumnSource& source = run.table.sources[k];
    const RecordField& field = source.field;
    const auto bytes = record.subspan(field.offset, field.length);
    if (flag_bit(record, run.table.null_flags, source.null_bit)) {
        value.kind = ExportKind::null;
        value.text.clear();
        value.problem = false;
        return;
    }
    read_value_into(field, bytes, run.text, flag_bit(record, run.table.null_flags, source.varying_bit), value);
    if (value.problem) {
        note_value_problem(run, number, field, bytes, "");
    } else if (value.kind == ExportKind::memo) {
        value = memo_value(run, number, field, bytes, value);
    }
}

// CSV and JSON Lines: the common values written straight from the record's bytes.
bool write_text_row(ExportState& run, std::int64_t number, std::span<const std::uint8_t> record, bool deleted,
                    ExportValue& value)
{
    ExportOutput& output = run.output;
    if (!begin_row(output, number, deleted)) {
        return false;
    }
    for (std::size_t k = 0; k < run.table.sources.size(); ++k) {
        const ColumnSource& source = run.table.sources[k];
        const RecordField& field = source.field;
        if (!flag_bit(record, run.table.null_flags, source.null_bit)) {
            const auto bytes = record.subspan(field.offset, field.length);
            const PutValue put = put_field_value(output, k, field.type, bytes, run.text);
            if (put == PutValue::bad) {
                note_value_problem(run, number, field, bytes, "");
            }
            if (put != PutValue::other) {
                continue;
            }
        }
        read_column(run, number, record, k, value);
        if (!put_value(output, k, value)) {
            return false;
        }
    }
    return end_row(output);
}

bool export_record(ExportState& run, std::int64_t number, std::span<const std::uint8_t> record,
                   std::vector<ExportValue>& values)
{
    const bool deleted = record[0] == DELETED_FLAG;
    if (deleted && !run.settings.deleted) {
        ++run.deleted_left_out;
        return true;
    }
    ++run.exported;
    if (run.output.format != ExportFormat::sqlite) {
        values.resize(1);
        return write_text_row(run, number, record, deleted, values[0]);
    }
    values.resize(run.table.sources.size());
    for (std::size_t k = 0; k < run.table.sources.size(); ++k) {
        read_column(run, number, record, k, values[k]);
    }
    return write_row(run.output, number, deleted, values);
}

bool export_runs(ExportState& run, TableSource& source, const ExportRecords& records)
{
    const std::int64_t per_block = std::max<std::int64_t>(1, static_cast<std::int64_t>(READ_BLOCK / records.record_size));
    std::vector<std::uint8_t> block;
    std::vector<ExportValue> values;
    for (const auto& kept : records.runs) {
        for (std::int64_t done = 0; done < kept.count;) {
            const std::int64_t count = std::min(per_block, kept.count - done);
            block.resize(static_cast<std::size_t>(count) * records.record_size);
            if (!read_source(source, kept.offset + done * records.record_size, block, "Unable to read records from -> ")) {
                return false;
            }
            for (std::int64_t k = 0; k < count; ++k) {
                const auto record = std::span<const std::uint8_t>(block).subspan(
                    static_cast<std::size_t>(k) * records.record_size, records.record_size);
                if (!export_record(run, kept.first_number + done + k, record, values)) {
                    return true;  // the output's failure, reported by the caller
                }
            }
            done += count;
        }
    }
    return true;
}

// The stretches left out, written as tabrescue --salvage writes its rejects.
int export_rejects(TableSource& source, const ExportRecords& records, OutputFile& out, bool force)
{
    if (const int error = open_output(out, force); error != 0) {
        return error;
    }
    if (const int error = write_rejects(source, records.stretches, records.record_size, out.file); error != 0) {
        drop_output(out);
        return error;
    }
    return finish_output(out);
}

std::string left_out_line(const std::string& name, const std::string& out, const ExportState& run,
                          const ExportRecords& records)
{
    std::string line = utf8_visible(name) + " -> " + (out == "-" ? std::string("standard output") : utf8_visible(out)) + ": " +
                       grouped(run.exported) + (run.exported == 1 ? " record" : " records") + " exported";
    if (run.deleted_left_out > 0) {
        line += ", " + grouped(run.deleted_left_out) + " deleted left out";
    }
    if (!records.stretches.empty()) {
        // The stretches listed tell how many there are: the line stays one line.
        line += ", " + grouped(records.left_out_records) + " left out: " + left_out_words(records.stretches);
    }
    return line + "\n";
}

// The judgement's facts on the table open in `table`; false with the problem reported.
bool judge(std::FILE* table, const std::string& name, std::vector<std::uint8_t>& head, TableFacts& facts,
           TableSource& source, ProgressLine& progress)
{
    FileProblem problem;
    std::int64_t file_size = 0;
    head = read_table_head(table, name, file_size, problem);
    if (failed(problem)) {
        report_problem(problem);
        return false;
    }
    facts = read_header_facts(head, file_size);
    source = file_source(table, name, file_size);
    if (file_size >= PROGRESS_BYTES) {
        source.progress = &progress;  // seconds of reading ahead
    }
    find_records(source, head, facts);
    if (failed(source.problem)) {
        clear_progress(progress);
        report_problem(source.problem);
        return false;
    }
    if (const std::string_view no_table = not_a_table(source, head, facts); !no_table.empty()) {
        clear_progress(progress);
        note_problem(problem, no_table, name);
        report_problem(problem);
        return false;
    }
    return true;
}

// Every file begun is dropped and the memo file closed; the message, if
// any, says why.
int abandon_export(ProgressLine& progress, ExportState& run, OutputFile& data, std::string_view message,
                   const std::string& subject, int error, const std::string& why)
{
    clear_progress(progress);
    abandon_output(run.output);
    drop_output(data);
    drop_output(run.problems);
    close_memo(run.memo);
    if (!message.empty()) {
        report_with_detail(message, subject, error != 0 ? reason_text(error) : why);
    }
    return EXIT_FATAL;
}

// Refused before any file is made: SQLite would refuse the table only once the file is there.
bool sqlite_takes(const TableColumns& table_info, const ExportSettings& settings, const std::string& name,
                  ProgressLine& progress)
{
    const auto columns = static_cast<std::int64_t>(table_info.columns.size()) + (settings.deleted ? 2 : 1);
    if (const int limit = sqlite_column_limit(); columns > limit) {
        clear_progress(progress);
        report_with_detail("Unable to export to SQLite, too many columns -> ", name,
                           grouped(columns).append(" columns, SQLite takes at most ")
                               .append(grouped(limit)).append(": CSV and JSON Lines take them all (--format csv or jsonl)"));
        return false;
    }
    return true;
}

// The problems file and the export made; false with the reason reported.
bool open_export_files(ExportState& run, OutputFile& data, const ExportSettings& settings, ProgressLine& progress)
{
    if (!settings.problems.empty()) {
        run.problems.name = settings.problems;
        run.problems.replace = settings.force;
        if (const int error = open_output(run.problems, settings.force); error != 0) {
            abandon_export(progress, run, data, "Unable to create the problems file -> ", settings.problems + ".part",
                           error, "");
            return false;
        }
    }
    if (const int error = open_output(data, settings.force); error != 0) {
        abandon_export(progress, run, data, "Unable to create the export -> ", data.part, error, "");
        return false;
    }
    if (settings.format == ExportFormat::sqlite) {
        // SQLite writes the file itself: only its name was made here.
        std::fclose(data.file);
        data.file = nullptr;
    }
    run.output.file = data.file;
    return true;
}

// The export, the problems file and the rejects file put in place once the
// records are written; false with the reason reported.
bool finish_export_files(ExportState& run, OutputFile& data, bool written, TableSource& source,
                         const ExportRecords& records, const std::string& out, ProgressLine& progress)
{
    const ExportSettings& settings = run.settings;
    if (!written) {
        if (to_standard_output(data)) {
            abandon_export(progress, run, data, "", "", 0, "");  // the run's end says so, as for every program
            return false;
        }
        abandon_export(progress, run, data, "Unable to write the export -> ", out, run.output.error, run.output.why);
        return false;
    }
    if (const int error = finish_output(data); error != 0) {
        if (to_standard_output(data)) {
            abandon_export(progress, run, data, "", "", 0, "");
            return false;
        }
        abandon_export(progress, run, data, "Unable to write the export -> ", out, error, "");
        return false;
    }
    if (run.problems.file != nullptr) {
        const int error = run.problems_failed ? run.problems_error : finish_output(run.problems);
        if (error != 0) {
            abandon_export(progress, run, data, "Unable to write the problems file -> ", settings.problems, error, "");
            return false;
        }
    }
    if (!settings.rejects.empty()) {
        OutputFile rejects{settings.rejects, "", nullptr, settings.force};
        if (const int error = export_rejects(source, records, rejects, settings.force); error != 0) {
            if (error < 0) {
                report_problem(source.problem);
                return false;
            }
            abandon_export(progress, run, data, "Unable to write the rejects file -> ", settings.rejects, error, "");
            return false;
        }
    }
    return true;
}

// The closing line and the warnings; 1 where records were left out or
// values read as null.
int tell_outcome(const std::string& name, const std::string& out, const ExportState& run, const ExportRecords& records,
                 const OutputFile& data)
{
    const ExportSettings& settings = run.settings;
    std::FILE* said = to_standard_output(data) ? stderr : stdout;
    std::fputs(left_out_line(name, out, run, records).c_str(), said);
    if (records.rebuilt > 0) {
        warn("WARNING - The first %s lost: exported as LOST_1%s, names, types and bounds guessed from the values",
             records.rebuilt == 1 ? "field is" : (std::to_string(records.rebuilt) + " fields are").c_str(),
             records.rebuilt == 1 ? "" : (" to LOST_" + std::to_string(records.rebuilt)).c_str());
    }
    if (run.problem_values > 0) {
        const std::string where =
            settings.problems.empty() ? "--problems FILE lists them" : "listed in " + utf8_visible(settings.problems);
        warn("WARNING - %s that %s not read as %s type exported as null: %s",
             counted(run.problem_values, "value", "values").c_str(), run.problem_values == 1 ? "does" : "do",
             run.problem_values == 1 ? "its" : "their", where.c_str());
    }
    return records.stretches.empty() && run.problem_values == 0 ? 0 : 1;
}


int export_open_table(std::FILE* table, const std::string& name, const std::string& out,
                      const ExportSettings& settings)
{
    std::vector<std::uint8_t> head;
    TableFacts facts;
    TableSource source;
    ProgressLine progress = start_progress("tabexport");
    if (!judge(table, name, head, facts, source, progress)) {
        return EXIT_FATAL;
    }
    // Where the stretches are sought again, a walk of its own: "tabexport: 12 MiB searched".
    progress.bytes_walked = 0;
    progress.walk_word = "searched";
    const ExportRecords records = export_records(source, head, facts);
    if (failed(source.problem)) {
        clear_progress(progress);
        report_problem(source.problem);
        return EXIT_FATAL;
    }
    if (!records.found) {
        clear_progress(progress);
        report_with_detail("Unable to export, no layout for the records -> ", name, records.why_not);
        return EXIT_FATAL;
    }
    const TableColumns table_info = table_columns(records.fields, records.record_size, table_text_encoding(facts));
    if (settings.format == ExportFormat::sqlite && !sqlite_takes(table_info, settings, name, progress)) {
        return EXIT_FATAL;
    }
    ExportState run{settings, table_info, {table_text_encoding(facts), settings.keep_blanks}, open_memo(facts.companions.memo, facts.memo),
                    {}, {}};
    run.output.format = settings.format;
    run.output.crlf = settings.crlf;
    run.output.deleted_column = settings.deleted;
    run.output.columns = table_info.columns;
    OutputFile data{out, "", nullptr, settings.force};
    if (!open_export_files(run, data, settings, progress)) {
        return EXIT_FATAL;
    }
    bool written = begin_output(run.output, data.part, table_stem(name));
    // The records read again, counted from the start: "tabexport: 12 MiB exported".
    progress.bytes_walked = 0;
    progress.walk_word = "exported";
    if (!export_runs(run, source, records)) {
        const FileProblem problem = source.problem;
        abandon_export(progress, run, data, "", "", 0, "");
        report_problem(problem);
        return EXIT_FATAL;
    }
    written = written && end_output(run.output);
    clear_progress(progress);
    source.progress = nullptr;  // the rejects' reads are not shown: the line below comes clean
    close_memo(run.memo);
    if (!finish_export_files(run, data, written, source, records, out, progress)) {
        return EXIT_FATAL;
    }
    return tell_outcome(name, out, run, records, data);
}

}  // namespace

std::string table_stem(const std::string& name)
{
    const auto separator = name.find_last_of("/\\");
    std::string stem = separator == std::string::npos ? name : name.substr(separator + 1);
    const auto dot = stem.rfind('.');
    return dot == std::string::npos || dot == 0 ? stem : stem.substr(0, dot);
}

int export_table(const std::string& name, const std::string& out, const ExportSettings& settings)
{
    for (const std::string& file : {out, settings.rejects, settings.problems}) {
        if (const std::string refusal = refusal_of(file, settings.force); !file.empty() && !refusal.empty()) {
            write_report_line(refusal, file);
            return EXIT_FATAL;
        }
    }
    FileProblem problem;
    std::FILE* table = open_table(name, "rb", problem);
    if (table == nullptr) {
        report_problem(problem);
        return EXIT_FATAL;
    }
    // The table and its memo file are only read: no output may take their place.
    const MemoFile memo = find_memo_file(name);
    std::FILE* memo_file = memo.format == MemoFormat::none ? nullptr : open_file(memo.name.c_str(), "rb");
    for (const std::string& file : {out, settings.rejects, settings.problems}) {
        if (!file.empty() && file != "-" &&
            (is_same_file(table, file.c_str()) || (memo_file != nullptr && is_same_file(memo_file, file.c_str())))) {
            write_report_line("Unable to export into the table or its memo file -> ", file);
            std::fclose(table);
            if (memo_file != nullptr) {
                std::fclose(memo_file);
            }
            return EXIT_FATAL;
        }
    }
    if (memo_file != nullptr) {
        std::fclose(memo_file);
    }
    const int status = export_open_table(table, name, out, settings);
    std::fclose(table);
    return status;
}

}  // namespace tabkit
