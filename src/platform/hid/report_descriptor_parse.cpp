// Report-descriptor parsing: walks the short and long items, keeps the global
// and local item state, and turns each Input/Output/Feature item into button
// or value capabilities of its top-level collection.
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>

namespace kx::hid {
namespace {

// Bounds that keep a hostile descriptor from costing unbounded time or memory.
constexpr uint64_t kMaxReportBits = 0xFFFF;     // one report of one type and id
constexpr size_t kMaxPushDepth = 32;            // real descriptors use one or two levels
constexpr size_t kMaxExpandedUsages = 1u << 18; // usage lists over the whole descriptor
constexpr size_t kMaxArrayUsages = 0x10000;     // usage list of one array item
constexpr uint32_t kMaxFieldValue = 0xFFFF;     // report size or count of one item

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag : uint8_t { kInput = 8, kOutput = 9, kCollection = 10, kFeature = 11, kEnd = 12 };
enum GlobalTag : uint8_t {
    kUsagePage,
    kLogicalMin,
    kLogicalMax,
    kPhysicalMin,
    kPhysicalMax,
    kUnitExponent,
    kUnit,
    kReportSize,
    kReportId,
    kReportCount,
    kPush,
    kPop
};
enum LocalTag : uint8_t { kUsage = 0, kUsageMin = 1, kUsageMax = 2, kDelimiter = 10 };
enum MainFlag : uint32_t { kConstant = 1u << 0, kVariable = 1u << 1, kNullState = 1u << 6 };

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr std::array<uint8_t, 4> kDataSizes = {0, 1, 2, 4};

struct Item {
    uint8_t type = 0;
    uint8_t tag = 0;
    uint8_t size = 0; // data bytes: 0, 1, 2 or 4
    uint32_t data = 0;
    bool isLong = false;
};

// Item data as a two's complement number of the item's own width.
int32_t SignedData(uint32_t data, uint8_t size) {
    if (size == 1)
        return static_cast<int8_t>(data);
    if (size == 2)
        return static_cast<int16_t>(data);
    return static_cast<int32_t>(data);
}

// Reads the item at `pos`; false when it runs past the end.
bool ReadItem(const uint8_t* d, size_t size, size_t pos, Item& item, size_t& next) {
    const uint8_t prefix = d[pos];
    if (prefix == kLongItemPrefix) {
        if (size - pos < 3)
            return false;
        item = Item{.isLong = true};
        next = pos + 3 + d[pos + 1];
        return next <= size;
    }
    const uint8_t n = kDataSizes[prefix & 3];
    if (size - pos - 1 < n)
        return false;
    item = Item{.type = static_cast<uint8_t>((prefix >> 2) & 3),
                .tag = static_cast<uint8_t>(prefix >> 4),
                .size = n};
    for (uint8_t i = 0; i < n; ++i)
        item.data |= static_cast<uint32_t>(d[pos + 1 + i]) << (8 * i);
    next = pos + 1 + n;
    return true;
}

struct SizedValue {
    uint32_t data = 0;
    uint8_t size = 0;
    int32_t AsSigned() const { return SignedData(data, size); }
};

struct Globals {
    uint16_t usagePage = 0;
    SizedValue logicalMin, logicalMax, physicalMin, physicalMax;
    int32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

struct UsageRef {
    uint32_t value = 0;
    bool extended = false; // 4-byte usage: page in the high 16 bits
};

struct UsageEntry {
    UsageRef min, max; // min == max for a single usage
};

struct Locals {
    std::vector<UsageEntry> entries;
    std::optional<UsageRef> pendingMin, pendingMax;
    bool inDelimiter = false;
    size_t delimiterStart = 0;
};

// A max that follows a non-negative min is read unsigned, so 0..255 fits a 1-byte item.
int32_t RangeMax(int32_t min, const SizedValue& max) {
    return min >= 0 ? static_cast<int32_t>(max.data) : max.AsSigned();
}

// Exponent items are usually one nibble (0xE = -2); wider values are plain signed numbers.
int32_t DecodeUnitExponent(const Item& it) {
    if (it.data < 0x10)
        return it.data < 8 ? static_cast<int32_t>(it.data) : static_cast<int32_t>(it.data) - 16;
    return SignedData(it.data, it.size);
}

uint16_t PageOf(uint32_t full) {
    return static_cast<uint16_t>(full >> 16);
}
uint16_t IdOf(uint32_t full) {
    return static_cast<uint16_t>(full & 0xFFFF);
}

// Usages resolved for one main item: either one range or a flat list.
struct UsageSet {
    bool isRange = false;
    uint32_t min = 0, max = 0; // full (page << 16 | id) when isRange
    std::vector<uint32_t> list;
};

using IdSets = std::array<std::bitset<256>, kReportTypeCount>;

class Parser {
public:
    ReportDescriptor Run(const uint8_t* data, size_t size);

private:
    bool Fail(const char* why);
    bool Dispatch(const Item& it);
    bool Main(const Item& it);
    bool Global(const Item& it);
    bool Local(const Item& it);
    bool AddUsage(const Item& it, std::optional<UsageRef>* slot);
    bool OpenCollection();
    bool CloseCollection();
    bool DataItem(ReportType type, uint32_t flags);
    bool ResolveUsages(uint32_t limit, UsageSet& set);
    uint32_t Resolve(const UsageRef& ref) const;
    void AddCaps(ReportType type, uint32_t flags, uint32_t bitOffset, UsageSet&& set);
    bool Finish();

    ReportDescriptor m_out;
    Globals m_globals;
    std::vector<Globals> m_stack;
    Locals m_locals;
    size_t m_depth = 0;
    size_t m_offset = 0; // of the item being handled, for error text
    size_t m_expanded = 0;
    std::array<std::array<uint32_t, 256>, kReportTypeCount> m_bits{};
    std::vector<IdSets> m_idsUsed; // per top-level collection
};

// A refused descriptor keeps nothing but the reason.
bool Parser::Fail(const char* why) {
    m_out = ReportDescriptor{};
    m_out.error = "offset " + std::to_string(m_offset) + ": " + why;
    return false;
}

ReportDescriptor Parser::Run(const uint8_t* data, size_t size) {
    for (size_t pos = 0; pos < size;) {
        m_offset = pos;
        Item it;
        size_t next = 0;
        if (!ReadItem(data, size, pos, it, next)) {
            Fail("item runs past the end of the descriptor");
            return m_out;
        }
        if (!Dispatch(it))
            return m_out;
        pos = next;
    }
    m_offset = size;
    m_out.ok = Finish();
    return m_out;
}

bool Parser::Dispatch(const Item& it) {
    if (it.isLong)
        return true; // no long item tags are defined; their content is skipped
    switch (it.type) {
    case kMain:
        return Main(it);
    case kGlobal:
        return Global(it);
    case kLocal:
        return Local(it);
    default:
        return true; // reserved item type
    }
}

bool Parser::Main(const Item& it) {
    bool ok = true;
    switch (it.tag) {
    case kInput:
        ok = DataItem(ReportType::Input, it.data);
        break;
    case kOutput:
        ok = DataItem(ReportType::Output, it.data);
        break;
    case kFeature:
        ok = DataItem(ReportType::Feature, it.data);
        break;
    case kCollection:
        ok = OpenCollection();
        break;
    case kEnd:
        ok = CloseCollection();
        break;
    default:
        break; // reserved main tags (e.g. zero padding) carry nothing
    }
    m_locals = Locals{}; // local items never outlive their main item
    return ok;
}

bool Parser::Global(const Item& it) {
    Globals& g = m_globals;
    const SizedValue v{it.data, it.size};
    switch (it.tag) {
    case kUsagePage:
        if (it.data > 0xFFFF)
            return Fail("usage page wider than 16 bits");
        g.usagePage = static_cast<uint16_t>(it.data);
        break;
    case kLogicalMin:
        g.logicalMin = v;
        break;
    case kLogicalMax:
        g.logicalMax = v;
        break;
    case kPhysicalMin:
        g.physicalMin = v;
        break;
    case kPhysicalMax:
        g.physicalMax = v;
        break;
    case kUnitExponent:
        g.unitExponent = DecodeUnitExponent(it);
        break;
    case kUnit:
        g.unit = it.data;
        break;
    case kReportSize:
        g.reportSize = it.data;
        break;
    case kReportCount:
        g.reportCount = it.data;
        break;
    case kReportId:
        if (it.data == 0 || it.data > 0xFF)
            return Fail("report id outside 1..255");
        g.reportId = static_cast<uint8_t>(it.data);
        m_out.usesReportIds = true;
        break;
    case kPush:
        if (m_stack.size() >= kMaxPushDepth)
            return Fail("push stack too deep");
        m_stack.push_back(g);
        break;
    case kPop:
        if (m_stack.empty())
            return Fail("pop without push");
        g = m_stack.back();
        m_stack.pop_back();
        break;
    default:
        break; // reserved global tag
    }
    return true;
}

bool Parser::Local(const Item& it) {
    Locals& l = m_locals;
    switch (it.tag) {
    case kUsage:
        return AddUsage(it, nullptr);
    case kUsageMin:
        return AddUsage(it, &l.pendingMin);
    case kUsageMax:
        return AddUsage(it, &l.pendingMax);
    case kDelimiter:
        if (it.data == 1 && l.inDelimiter)
            return Fail("nested delimiter");
        l.inDelimiter = it.data == 1;
        l.delimiterStart = l.entries.size();
        return true;
    default:
        return true; // designator and string items do not affect report layout
    }
}

// A Usage item, or one end of a Usage Minimum/Maximum pair (`slot`).
bool Parser::AddUsage(const Item& it, std::optional<UsageRef>* slot) {
    Locals& l = m_locals;
    // Within a delimiter set the alternatives after the first one are aliases we do not need.
    if (l.inDelimiter && l.entries.size() > l.delimiterStart)
        return true;
    const UsageRef ref{it.data, it.size == 4};
    if (!slot) {
        l.entries.push_back({ref, ref});
        return true;
    }
    *slot = ref;
    if (l.pendingMin && l.pendingMax) {
        l.entries.push_back({*l.pendingMin, *l.pendingMax});
        l.pendingMin.reset();
        l.pendingMax.reset();
    }
    return true;
}

uint32_t Parser::Resolve(const UsageRef& ref) const {
    if (ref.extended)
        return ref.value;
    return static_cast<uint32_t>(m_globals.usagePage) << 16 | (ref.value & 0xFFFF);
}

bool Parser::OpenCollection() {
    if (m_depth == 0) {
        CollectionCaps c;
        const uint32_t usage =
            m_locals.entries.empty() ? Resolve(UsageRef{}) : Resolve(m_locals.entries[0].min);
        c.usagePage = PageOf(usage);
        c.usage = IdOf(usage);
        m_out.collections.push_back(std::move(c));
        m_idsUsed.emplace_back();
    }
    ++m_depth;
    return true;
}

bool Parser::CloseCollection() {
    if (m_depth == 0)
        return Fail("end collection without collection");
    --m_depth;
    return true;
}

// Expands the local usages into one range or a list of at most `limit` usages.
bool Parser::ResolveUsages(uint32_t limit, UsageSet& set) {
    const auto& entries = m_locals.entries;
    for (const UsageEntry& e : entries) {
        const uint32_t min = Resolve(e.min), max = Resolve(e.max);
        if (PageOf(min) != PageOf(max) || max < min)
            return Fail("bad usage range");
    }
    if (entries.size() == 1 && Resolve(entries[0].min) != Resolve(entries[0].max)) {
        set.isRange = true;
        set.min = Resolve(entries[0].min);
        set.max = Resolve(entries[0].max);
        return true;
    }
    for (const UsageEntry& e : entries) {
        const uint32_t max = Resolve(e.max);
        for (uint64_t u = Resolve(e.min); u <= max && set.list.size() < limit; ++u)
            set.list.push_back(static_cast<uint32_t>(u));
    }
    m_expanded += set.list.size();
    if (m_expanded > kMaxExpandedUsages)
        return Fail("too many usages");
    return true;
}

bool Parser::DataItem(ReportType type, uint32_t flags) {
    const Globals& g = m_globals;
    if (m_depth == 0)
        return Fail("main item outside a collection");
    if (g.reportSize > kMaxFieldValue || g.reportCount > kMaxFieldValue)
        return Fail("report size or count too large");
    const int t = static_cast<int>(type);
    const uint64_t bits = uint64_t{g.reportSize} * g.reportCount;
    uint32_t& used = m_bits[t][g.reportId];
    if (used + bits > kMaxReportBits)
        return Fail("report longer than 65535 bits");
    const uint32_t offset = used;
    used += static_cast<uint32_t>(bits);
    m_idsUsed.back()[t].set(g.reportId);
    if ((flags & kConstant) || bits == 0)
        return true; // padding takes room but has nothing to read
    const bool isArray = !(flags & kVariable);
    UsageSet set;
    if (!ResolveUsages(isArray ? kMaxArrayUsages : g.reportCount, set))
        return false;
    AddCaps(type, flags, offset, std::move(set));
    return true;
}

// Fields common to button and value caps.
template <class Caps> void FillCommon(Caps& c, const Globals& g, uint32_t offset, UsageSet& set) {
    c.reportId = g.reportId;
    c.bitOffset = offset;
    c.bitSize = static_cast<uint16_t>(g.reportSize);
    c.reportCount = static_cast<uint16_t>(g.reportCount);
    c.logicalMin = g.logicalMin.AsSigned();
    c.logicalMax = RangeMax(c.logicalMin, g.logicalMax);
    c.isRange = set.isRange;
    const uint32_t first = set.isRange ? set.min : set.list.empty() ? 0 : set.list[0];
    c.usagePage = set.isRange || !set.list.empty() ? PageOf(first) : g.usagePage;
    c.usageMin = IdOf(first);
    c.usageMax = set.isRange ? IdOf(set.max) : c.usageMin;
    c.usages = std::move(set.list);
}

void Parser::AddCaps(ReportType type, uint32_t flags, uint32_t offset, UsageSet&& set) {
    const Globals& g = m_globals;
    ReportTypeCaps& caps = m_out.collections.back().reports[static_cast<int>(type)];
    const bool isArray = !(flags & kVariable);
    // Fields past a variable item's range would repeat its last usage; clip the range to them.
    if (set.isRange && !isArray)
        set.max = std::min<uint64_t>(set.max, uint64_t{set.min} + g.reportCount - 1);
    const int32_t logicalMin = g.logicalMin.AsSigned();
    const int32_t logicalMax = RangeMax(logicalMin, g.logicalMax);
    const bool isButton = isArray || (g.reportSize == 1 && logicalMin >= 0 && logicalMax <= 1);
    if (isButton) {
        ButtonCaps b;
        b.isArray = isArray;
        FillCommon(b, g, offset, set);
        caps.buttons.push_back(std::move(b));
        return;
    }
    ValueCaps v;
    FillCommon(v, g, offset, set);
    v.physicalMin = g.physicalMin.AsSigned();
    v.physicalMax = RangeMax(v.physicalMin, g.physicalMax);
    v.unit = g.unit;
    v.unitExponent = g.unitExponent;
    v.hasNull = (flags & kNullState) != 0;
    caps.values.push_back(std::move(v));
}

// Report lengths and id sets need the whole descriptor: one report id may be
// spread over several items anywhere in it.
bool Parser::Finish() {
    if (m_depth != 0)
        return Fail("collection not closed");
    if (m_out.collections.empty())
        return Fail("no top-level collection");
    // Items before the first Report ID belong to report 0, as the kernel reads
    // them; the collection then lists id 0 and keeps its place in the count.
    for (size_t c = 0; c < m_out.collections.size(); ++c) {
        CollectionCaps& caps = m_out.collections[c];
        std::bitset<256> all;
        for (int t = 0; t < kReportTypeCount; ++t) {
            uint32_t longest = 0;
            for (int id = 0; id < 256; ++id) {
                if (m_idsUsed[c][t].test(id))
                    longest = std::max(longest, (m_bits[t][id] + 7) / 8 + 1);
            }
            caps.reports[t].byteLength = static_cast<uint16_t>(longest);
            all |= m_idsUsed[c][t];
        }
        for (int id = 0; id < 256; ++id) {
            if (all.test(id))
                caps.reportIds.push_back(static_cast<uint8_t>(id));
        }
    }
    return true;
}

} // namespace

ReportDescriptor ParseReportDescriptor(const uint8_t* data, size_t size) {
    if (!data && size != 0) {
        ReportDescriptor out;
        out.error = "no descriptor data";
        return out;
    }
    return Parser{}.Run(data, size);
}

} // namespace kx::hid
