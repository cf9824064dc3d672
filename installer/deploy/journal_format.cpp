#include "installer/deploy/journal_format.hpp"

#include <charconv>
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>

#include "common/ascii.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/set_aside_name.hpp"
#include "installer/patch/patch_name.hpp"
#include "installer/patch/path_rules.hpp"

namespace {

// The headers this program reads, by version: the last is the one it writes.
constexpr std::string_view header_lines[] = {"patch journal 1", "patch journal 2", "patch journal 3"};
constexpr int current_version = 3;

// A name as one field: tabs and line ends would split the record, and no
// name the plan holds may carry them.
std::string field(const std::wstring& name) {
    if (name.find_first_of(L"\t\r\n") != std::wstring::npos) {
        throw std::invalid_argument("journal: a name with a tab or a line end");
    }
    return to_wtf8(name);
}

// Appends "\t" and each field. (One append at a time: GCC 12 warns wrongly
// of overlapping copies in chains of "literal" + string.)
void add_fields(std::string& text, std::initializer_list<std::string> fields) {
    for (const std::string& f : fields) {
        text += '\t';
        text += f;
    }
}

void add_stamp(std::string& text, const file_stamp& stamp) {
    add_fields(text, {std::to_string(stamp.size), std::to_string(stamp.last_write)});
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Folds ASCII letters only: two names Windows tells apart are told apart
// here too, so a plan of ours always passes.
std::wstring folded(std::wstring_view name) { return ascii_uppercase(name); }

// Whether `aside` is a name the planner gives what stands at `place` under
// `suffix` (set_aside_name's first attempt, or a later one).
bool is_aside_name_of(const std::wstring& place, const std::wstring& aside, std::wstring_view suffix) {
    if (aside == set_aside_name(place, suffix, 1)) return true;
    const std::size_t dash = aside.rfind(L'-');
    if (dash == std::wstring::npos) return false;
    const std::optional<std::uint64_t> attempt = number(to_wtf8(aside.substr(dash + 1)));
    if (!attempt || *attempt < 2 || *attempt > max_set_aside_attempts) return false;
    return aside == set_aside_name(place, suffix, static_cast<unsigned>(*attempt));
}

// Reads a journal's lines into runs, checking each record against the rules
// of a plan (plan.hpp) as it goes.
class journal_reader {
public:
    explicit journal_reader(int file_version) : file_version_(file_version) {}

    // False when the line breaks a rule.
    bool apply(std::string_view line, std::size_t line_start) {
        fields_ = split_fields(line);
        const std::string_view name = fields_[0];
        if (name == "run") return begin_run(line_start);
        if (runs_.empty()) return false;
        journal_run& run = runs_.back();
        for (const file_meaning& meaning : file_meanings()) {
            if (name == meaning.verb) return add_file(run, meaning);
        }
        if (name == "folder") return add_folder(run);
        if (name == "wrote") return add_written(run);
        if (name == "putting back") {
            if (fields_.size() != 1 || run.reached == run_stage::planning || run.reached >= run_stage::kept) {
                return false;
            }
            run.putting_back = true;
            return true;
        }
        // A stage: the next one, in order, and none once putting back began.
        if (fields_.size() != 1 || run.putting_back) return false;
        const std::optional<run_stage> next = next_stage(run.plan.kind, run.reached);
        if (!next || name != stage_name(run.plan.kind, *next)) return false;
        run.reached = *next;
        return true;
    }

    std::vector<journal_run> take_runs() { return std::move(runs_); }

private:
    bool begin_run(std::size_t line_start) {
        if (!runs_.empty() && runs_.back().reached < run_stage::kept) return false;
        // A journal begun by an earlier version goes on with the runs of
        // this one: each run says by its number of fields which it is.
        // Version 2 added when the run began, version 3 the patch's name.
        const bool install = fields_.size() >= 2 && fields_[1] == "install";
        const std::size_t leading = install ? 3 : 2;
        if (fields_.size() < leading || fields_.size() > leading + 2) return false;
        run_version_ = static_cast<int>(fields_.size() - leading) + 1;
        if (run_version_ < file_version_) return false;
        journal_run run;
        run.begins_at = line_start;
        if (install && (fields_[2] == "keep originals" || fields_[2] == "discard originals")) {
            run.plan.kind = run_kind::install;
            run.plan.keep_originals = fields_[2] == "keep originals";
        } else if (fields_[1] == "remove") {
            run.plan.kind = run_kind::remove;
        } else {
            return false;
        }
        if (run_version_ >= 2) {
            run.started = number(fields_[leading]);
            if (!run.started) return false;
        }
        if (run_version_ >= 3) {
            const std::string_view name = fields_[leading + 1];
            if (!name.empty() && !is_fit_patch_name(name)) return false;
            run.plan.patch = std::string(name);
        }
        runs_.push_back(std::move(run));
        names_.clear();
        copied_.clear();
        return true;
    }

    // Invariant 2: each name once in a run.
    bool claim(const std::wstring& name) { return names_.insert(folded(name)).second; }

    std::optional<std::wstring> name_at(std::size_t index) const {
        if (index >= fields_.size()) return std::nullopt;
        return from_wtf8(fields_[index]);
    }

    std::optional<file_stamp> stamp_at(std::size_t index) const {
        if (index + 1 >= fields_.size()) return std::nullopt;
        const std::optional<std::uint64_t> size = number(fields_[index]);
        const std::optional<std::uint64_t> time = number(fields_[index + 1]);
        if (!size || !time) return std::nullopt;
        return file_stamp{*size, *time};
    }

    bool add_file(journal_run& run, const file_meaning& meaning) {
        if (run.reached != run_stage::planning || meaning.kind != run.plan.kind) return false;
        planned_file file;
        file.action = meaning.action;
        std::size_t at = 1;
        std::optional<std::wstring> place = name_at(at++);
        if (!place || !is_plain_place(*place) || !claim(*place)) return false;
        file.place = std::move(*place);
        if (!meaning.aside_suffix.empty()) {
            std::optional<std::wstring> aside = name_at(at++);
            if (!aside) return false;
            if (aside->empty() ? !meaning.aside_may_be_absent
                               : !is_aside_name_of(file.place, *aside, meaning.aside_suffix) || !claim(*aside)) {
                return false;
            }
            file.aside = std::move(*aside);
        }
        if (meaning.has_former) {
            std::optional<std::wstring> former = name_at(at++);
            if (!former) return false;
            // A removal always brings an original back; a refresh has one
            // only when the earlier install kept it.
            const bool may_be_empty = meaning.action == file_action::refresh;
            if (former->empty() ? !may_be_empty
                                : !is_aside_name_of(file.place, *former, original_suffix) || !claim(*former)) {
                return false;
            }
            file.former = std::move(*former);
        }
        if (meaning.copies) {
            const std::optional<file_stamp> source = stamp_at(at);
            if (!source) return false;
            file.source_stamp = *source;
            at += 2;
            copied_.insert(folded(file.place));
        }
        if (run_version_ >= 2) {
            if (!file.aside.empty()) {
                file.aside_stamp = stamp_at(at);
                if (!file.aside_stamp) return false;
                at += 2;
            }
            if (!file.former.empty()) {
                file.former_stamp = stamp_at(at);
                if (!file.former_stamp) return false;
                at += 2;
            }
        }
        if (at != fields_.size()) return false;
        run.plan.files.push_back(std::move(file));
        return true;
    }

    bool add_folder(journal_run& run) {
        if (run.reached != run_stage::planning || fields_.size() != 2) return false;
        std::optional<std::wstring> place = name_at(1);
        if (!place || !is_plain_place(*place) || !claim(*place)) return false;
        run.plan.folders.push_back(std::move(*place));
        return true;
    }

    // Only for a file the run copied, once, between "copied" and "verified".
    bool add_written(journal_run& run) {
        if (run.reached != run_stage::copied || run.putting_back || fields_.size() != 4) return false;
        std::optional<std::wstring> place = name_at(1);
        const std::optional<file_stamp> stamp = stamp_at(2);
        if (!place || !stamp || copied_.erase(folded(*place)) == 0) return false;
        run.written.push_back({std::move(*place), *stamp});
        return true;
    }

    int file_version_;
    int run_version_ = current_version;  // of the run being read
    std::vector<std::string_view> fields_;
    std::vector<journal_run> runs_;
    std::set<std::wstring> names_;   // folded, of the last run
    std::set<std::wstring> copied_;  // folded places of the last run that may have a "wrote" line
};

}  // namespace

std::string journal_header() {
    std::string text(header_lines[current_version - 1]);
    text +=
           "\n"
           "# What the patch installer and remover did to this game folder, so that\n"
           "# the next run can finish or undo a run that was interrupted, and the\n"
           "# remover can give the game back as it was. Keep it as long as the patch\n"
           "# is installed; the \".before-patch\" files beside the game's files are\n"
           "# the originals it names.\n";
    return text;
}

std::string plan_records(const run_plan& plan, std::uint64_t started) {
    std::string text = plan.kind == run_kind::remove ? "run\tremove"
                       : plan.keep_originals          ? "run\tinstall\tkeep originals"
                                                      : "run\tinstall\tdiscard originals";
    if (!plan.patch.empty() && !is_fit_patch_name(plan.patch)) {
        throw std::invalid_argument("journal: a patch name that breaks the rules");
    }
    add_fields(text, {std::to_string(started), plan.patch});
    text += '\n';
    for (const planned_file& file : plan.files) {
        const file_meaning& meaning = meaning_of(file.action);
        text += meaning.verb;
        add_fields(text, {field(file.place)});
        if (!meaning.aside_suffix.empty()) add_fields(text, {field(file.aside)});
        if (meaning.has_former) add_fields(text, {field(file.former)});
        if (meaning.copies) add_stamp(text, file.source_stamp);
        if (!file.aside.empty()) add_stamp(text, file.aside_stamp.value_or(file_stamp{}));
        if (!file.former.empty()) add_stamp(text, file.former_stamp.value_or(file_stamp{}));
        text += '\n';
    }
    for (const std::wstring& folder : plan.folders) {
        text += "folder";
        add_fields(text, {field(folder)});
        text += '\n';
    }
    text += "planned\n";
    return text;
}

std::string stage_record(run_kind kind, run_stage stage) {
    const std::string_view name = stage_name(kind, stage);
    if (name.empty()) throw std::logic_error("journal: a stage without a record");
    std::string text(name);
    text += '\n';
    return text;
}

std::string putting_back_record() { return "putting back\n"; }

std::string written_records(const std::vector<written_file>& files) {
    std::string text;
    for (const written_file& file : files) {
        text += "wrote";
        add_fields(text, {field(file.place)});
        add_stamp(text, file.stamp);
        text += '\n';
    }
    return text;
}

journal_contents read_journal(std::string_view text) {
    journal_contents contents;
    const std::size_t header_end = text.find('\n');
    // Without a complete first line (a header torn by a power cut, or the
    // zeros a drive may leave there) nothing was planned, so nothing changed.
    if (header_end == std::string_view::npos) return contents;
    std::string_view header = text.substr(0, header_end);
    if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
    int version = 0;
    for (int v = 1; v <= current_version; ++v) {
        if (header == header_lines[v - 1]) version = v;
    }
    if (version == 0) {
        contents.readable = false;
        return contents;
    }
    journal_reader reader(version);
    std::size_t at = header_end + 1;
    contents.sound_size = at;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;  // torn: the line was never finished
        std::string_view line = text.substr(at, end - at);
        const std::size_t line_start = at;
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() != '#' && !reader.apply(line, line_start)) {
            contents.damaged = true;
            break;
        }
        contents.sound_size = at;
    }
    contents.runs = reader.take_runs();
    return contents;
}
