#pragma once
// The example host: loads an instrument universe into the host's data
// centre, starts the three category services on a service folder laid out as
// the host's, runs the host's start-up steps (user categories, table
// writers, reference data), and answers commands about categories and
// reference data.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/records/Records.h"

namespace pqexample {

struct Universe;

struct Options {
    std::string serviceFolder;   // holds bin/, config/, luaScripts/
    std::string settingsFile;    // "key = value" database settings
    std::string instrumentFile;  // the instrument universe
    std::string marketFile;      // market display names
    std::string logLevel;        // empty: the host's default (WARN to stderr)
    bool newDatabase = false;    // make a missing SQLite database with the sample rows
};

class ExampleHost {
public:
    // Checks the files, loads the universe and the settings, changes the
    // working folder to <service folder>/bin, starts the services in the
    // host's order and runs the host's start-up steps. Writes the start-up
    // summary ("# ..." lines) to `out`. False with a reason in `error` when a
    // file is missing or malformed.
    bool start(const Options& options, std::ostream& out, std::string& error);

    // Runs one command (its words). Answers go to `out`, one a line; a fault
    // (unknown command, wrong arguments, unknown id or code) writes its
    // message to `err` and returns false.
    bool run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

    // True once the command "quit" (or "exit") ran.
    bool quitRequested() const { return m_bQuit; }

    // Milliseconds that the last start() spent in the item centre's init and
    // in the table writers (read by the start-up benchmark).
    struct PhaseTimes {
        double itemCentreMs = 0;
        double writersMs = 0;
    };
    const PhaseTimes& phaseTimes() const { return m_times; }

private:
    // Names are held in the host's code page (GBK), as the instrument file's
    // reader gives them; answers show them in UTF-8 (utf8OfHostName). The
    // texts are those of the record, which the data centre shares and never
    // changes in place; the record is held with them.
    struct Instrument {
        explicit Instrument(const pqservice::CInstrumentDetailPtr& instrument)
            : record(instrument),
              market(instrument->ExchangeID),
              code(instrument->InstrumentID),
              name(instrument->InstrumentName) {}
        pqservice::CInstrumentDetailPtr record;
        const std::string& market;
        const std::string& code;
        const std::string& name;
    };
    // (hash of a key, index into m_vecInstruments), ordered by hash, then index.
    typedef std::vector<std::pair<size_t, size_t>> HashIndex;

    bool cmdIn(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdCategories(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdItems(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdList(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdCategory(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    // Reference data (ReferenceCommands.cpp).
    bool cmdBond(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdAh(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdDetail(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    bool cmdStrategy(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
    void help(std::ostream& out) const;

    // What the host does once the three services have started: the stock
    // details and A/H data, the bond information, the industry categories it
    // supplies, the reload of grouping, logic-grouping and conditional
    // categories, and the table writers. Writes one summary line to `out`.
    void runStartUpSteps(const Universe& universe, std::ostream& out);

    // The id named by a word, false (with a message) when the word is not a
    // number or no service knows the id.
    bool parseId(const std::string& word, int& id, std::ostream& err) const;
    bool isKnownId(int id) const;
    // Ids 10001 to 40000: the catalogue's dispatch gives them its system
    // test, so the host asks the script category service about them.
    static bool isAskedOfScripts(int id);
    // The category's name for display (UTF-8), empty when none.
    std::string categoryName(int id) const;
    // Unknown script answers (a failed read) count in m_nUnknownAnswers and
    // give false.
    bool isMember(const std::string& market, const std::string& code, const std::string& name, int id);
    // Members of a category by market: (code, name) in filing order.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> membersOf(int id);
    // The market's display name (UTF-8), empty when the market file has none.
    std::string marketName(const std::string& market) const;
    const Instrument* findInstrument(const std::string& market, const std::string& code) const;
    // The indices of the instruments with the code, in file order.
    std::vector<size_t> instrumentsWithCode(const std::string& code) const;
    // Fills m_vecInstruments and the two indices below from the file's
    // instruments.
    void indexInstruments(const std::vector<pqservice::CInstrumentDetailPtr>& instruments);

    std::vector<Instrument> m_vecInstruments;  // file order
    HashIndex m_vecByCode;                     // hash of the code
    HashIndex m_vecByMarketCode;               // hash of (market, code)
    std::map<std::string, std::string> m_mapMarketNames;  // market -> name (GBK)
    std::set<int> m_setScriptIds;
    size_t m_nUnknownAnswers = 0;  // script membership answers that could not be read
    bool m_bQuit = false;
    PhaseTimes m_times;
};

// Splits a command line into words at blanks.
std::vector<std::string> splitWords(const std::string& line);

// A text for display (utils::displayUtf8): UTF-8 as it stands, characters of
// the host's code page (GBK) converted to UTF-8.
std::string displayText(const std::string& text);
// A name the host holds (instrument and market names, in its code page, GBK)
// in UTF-8: converted as a whole. displayText would leave a GBK text that is
// also UTF-8 text as it stands ("铜" is CD AD in GBK, "ͭ" in UTF-8).
std::string utf8OfHostName(const std::string& name);

}  // namespace pqexample
