/*
 * Converts a GameSaveArray to the bytes of a save file and back. Encode writes a fixed sequence of
 * records through a Writer: header, library, root object, element list, then the enumeration
 * arrays the list refers to. Decode works in two steps: Parser checks the bytes and files the
 * objects under their ids, then Interpreter starts at the root id and follows references through
 * that table. The class objects in it point to metadata the Parser owns, so the Parser has to
 * outlive the Interpreter. Input that does not fit ends in a FormatError, not in a partial result.
 */
#include "helper/file_utils/NrbfStream.h"

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

namespace GameHelper::FileUtils::Nrbf {
namespace {

// Record, type and primitive codes of the format.
namespace Record {
// IsObjectRecord relies on this numbering: 1 to 7 and 15 to 17 introduce an object with an id,
// while the codes between them stand for single values, nulls, libraries or the end.
constexpr std::uint8_t SerializedStreamHeader = 0;
constexpr std::uint8_t ClassWithId = 1;
constexpr std::uint8_t SystemClassWithMembers = 2;
constexpr std::uint8_t ClassWithMembers = 3;
constexpr std::uint8_t SystemClassWithMembersAndTypes = 4;
constexpr std::uint8_t ClassWithMembersAndTypes = 5;
constexpr std::uint8_t BinaryObjectString = 6;
constexpr std::uint8_t BinaryArray = 7;
constexpr std::uint8_t MemberPrimitiveTyped = 8;
constexpr std::uint8_t MemberReference = 9;
constexpr std::uint8_t ObjectNull = 10;
constexpr std::uint8_t MessageEnd = 11;
constexpr std::uint8_t BinaryLibrary = 12;
constexpr std::uint8_t ObjectNullMultiple256 = 13;
constexpr std::uint8_t ObjectNullMultiple = 14;
constexpr std::uint8_t ArraySinglePrimitive = 15;
constexpr std::uint8_t ArraySingleObject = 16;
constexpr std::uint8_t ArraySingleString = 17;
} // namespace Record

namespace BinaryType {
constexpr std::uint8_t Primitive = 0;
constexpr std::uint8_t String = 1;
constexpr std::uint8_t Object = 2;
constexpr std::uint8_t SystemClass = 3;
constexpr std::uint8_t Class = 4;
constexpr std::uint8_t ObjectArray = 5;
constexpr std::uint8_t StringArray = 6;
constexpr std::uint8_t PrimitiveArray = 7;
} // namespace BinaryType

namespace PrimitiveType {
constexpr std::uint8_t Boolean = 1;
constexpr std::uint8_t Byte = 2;
constexpr std::uint8_t Char = 3;
constexpr std::uint8_t Decimal = 5;
constexpr std::uint8_t Double = 6;
constexpr std::uint8_t Int16 = 7;
constexpr std::uint8_t Int32 = 8;
constexpr std::uint8_t Int64 = 9;
constexpr std::uint8_t SByte = 10;
constexpr std::uint8_t Single = 11;
constexpr std::uint8_t TimeSpan = 12;
constexpr std::uint8_t DateTime = 13;
constexpr std::uint8_t UInt16 = 14;
constexpr std::uint8_t UInt32 = 15;
constexpr std::uint8_t UInt64 = 16;
} // namespace PrimitiveType

// Encode numbers its fixed records 1 to 3 and counts on from ElementListId, so the first
// enumeration array gets id 4.
constexpr std::int32_t RootObjectId = 1;
constexpr std::int32_t LibraryId = 2;
constexpr std::int32_t ElementListId = 3;
constexpr std::string_view RootMemberName = "AllSaveVar";
constexpr std::string_view EnumValueMemberName = "value__";

// ---------------------------------------------------------------------------
// Writing

class Writer {
public:
    void Byte(std::uint8_t value) { _bytes.push_back(value); }

    // Least significant byte first: 258 becomes 02 01 00 00. The unsigned copy gives negative ids
    // their two's complement bytes, so -5 becomes FB FF FF FF.
    void Int32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(bits >> shift));
    }

    // Length as a 7-bit variable-length integer, then the UTF-8 bytes.
    void String(std::string_view text) {
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw FormatError("a saved text is too long for the save format");
        auto length = static_cast<std::uint32_t>(text.size());
        // Each byte carries seven bits, lowest first, and its top bit says that more follow. A
        // length of 300 becomes AC 02: the low seven bits 2C with the top bit set, then 300 >> 7 =
        // 2. Lengths below 128 take only the byte after the loop.
        while (length >= 0x80) {
            Byte(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<std::uint8_t>(length));
        _bytes.insert(_bytes.end(), text.begin(), text.end());
    }

    std::vector<std::uint8_t> Take() { return std::move(_bytes); }

private:
    std::vector<std::uint8_t> _bytes;
};

// Counts are stored as signed 32-bit numbers and Parser refuses negative ones; throwing here keeps
// a larger count from wrapping into one.
std::int32_t CheckedCount(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw FormatError("too many values for the save format");
    return static_cast<std::int32_t>(count);
}

// ---------------------------------------------------------------------------
// Reading: first the records are parsed into a table of objects by id (the
// stream refers forward, so nothing can be interpreted before its end record),
// then the table is read as a GameSaveArray.

struct NullValue {};
struct PrimitiveValue {
    std::uint8_t Type = 0;
    std::int64_t Integer = 0; // Boolean and the integer kinds; 0 for the rest
};
// The target may not have been read yet, so the id is kept as it stands and looked up only after
// parsing, in Interpreter::Resolve.
struct Reference {
    std::int32_t Id = 0;
};
using Value = std::variant<NullValue, PrimitiveValue, Reference>;

struct MemberType {
    std::uint8_t Binary = BinaryType::Object;
    std::uint8_t Primitive = 0;
    std::string ClassName;
};

// One class layout, shared by the object that declares it and later ClassWithId records that name
// its id. Types, when filled, runs parallel to MemberNames.
struct ClassMetadata {
    std::string Name;
    std::vector<std::string> MemberNames;
    std::vector<MemberType> Types; // empty when the record carries no types
};

// Members holds one value per entry of Metadata->MemberNames, in the same order;
// Interpreter::Member finds an index in one and uses it in the other.
struct ClassObject {
    const ClassMetadata* Metadata = nullptr;
    std::vector<Value> Members;
};

struct ArrayObject {
    std::int32_t Rank = 1;
    MemberType ElementType;
    std::vector<Value> Elements;
};

struct StringObject {
    std::string Text;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

// Accepts 1 to 16 except 4, which has no constant above. Each code that passes here needs a case
// in Primitive that moves past its bytes.
bool IsValuePrimitive(std::uint8_t type) {
    return type >= PrimitiveType::Boolean && type <= PrimitiveType::UInt64 && type != 4;
}

// Fewest bytes one value of the type takes, for bounding counts.
std::size_t MinimumSize(std::uint8_t type) {
    // Char and Decimal vary in length and fall to the default of one byte, as do the one-byte
    // kinds. A bound that is too low only loosens the count checks; one that is too high would
    // refuse valid files.
    switch (type) {
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    default: return 1;
    }
}

// Walks the stream once from front to back with _pos as the shared cursor. The read methods check
// for the bytes they need and move the cursor past them, so their calls have to follow the record
// layout exactly. Run must return before RootId and Find are used; after a FormatError the tables
// are only partly filled.
class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : _bytes(bytes), _elementBudget(bytes.size()) {}

    // Reads the 17-byte header, then top-level records until the end record. Bytes after that are
    // not read, but they still count in Remaining() and in the element budget, so both bounds are
    // looser when a file has a tail.
    void Run() {
        if (Byte() != Record::SerializedStreamHeader) Fail("the stream does not start with a header record");
        _rootId = Int32();
        Int32(); // header id: unused
        const std::int32_t major = Int32();
        const std::int32_t minor = Int32();
        if (major != 1 || minor != 0)
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            const std::size_t at = _pos;
            const std::uint8_t type = Byte();
            if (type == Record::MessageEnd) return;
            if (type == Record::BinaryLibrary) {
                ReadLibrary();
            } else if (IsObjectRecord(type)) {
                ReadObject(type, 0);
            } else {
                FailAt(at, "unexpected record type " + std::to_string(type));
            }
        }
    }

    std::int32_t RootId() const { return _rootId; }

    const Object* Find(std::int32_t id) const {
        const auto it = _objects.find(id);
        return it == _objects.end() ? nullptr : &it->second;
    }

private:
    // Inline objects recurse; real saves nest two deep.
    static constexpr int MaxDepth = 32;
    static constexpr std::int32_t MaxRank = 32;

    [[noreturn]] void Fail(const std::string& what) const { FailAt(_pos, what); }
    [[noreturn]] static void FailAt(std::size_t offset, const std::string& what) {
        throw FormatError("save stream, offset " + std::to_string(offset) + ": " + what);
    }

    std::size_t Remaining() const { return _bytes.size() - _pos; }

    void Need(std::size_t count) const {
        if (count > Remaining()) Fail("the stream ends early");
    }

    std::uint8_t Byte() {
        Need(1);
        return _bytes[_pos++];
    }

    // Reads `size` bytes, at most 8, least significant first: 2C 01 gives 0x2C + (0x01 << 8) =
    // 300. Size 0 reads nothing and gives 0, which Primitive uses for one-byte characters. Some
    // callers drop the result and only skip the bytes.
    std::uint64_t Unsigned(int size) {
        Need(static_cast<std::size_t>(size));
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(_bytes[_pos++]) << (8 * i);
        return value;
    }

    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4))); }

    // A count or length that must not be negative nor larger than what the rest
    // of the stream could hold at `minimumSize` bytes per item.
    std::size_t Count(std::size_t minimumSize, std::string_view what) {
        const std::size_t at = _pos;
        return CheckCount(Int32(), at, minimumSize, what);
    }

    std::size_t CheckCount(std::int32_t count, std::size_t at, std::size_t minimumSize, std::string_view what) const {
        if (count < 0) FailAt(at, std::string(what) + " is negative");
        // Dividing avoids the overflow that count * minimumSize could have. With 10 bytes left and
        // 4 per item, 10 / 4 = 2 items pass and 3 are refused. Callers reserve memory only after
        // this check, so a false count cannot claim more than the stream's size justifies.
        if (static_cast<std::size_t>(count) > Remaining() / minimumSize)
            FailAt(at, std::string(what) + " " + std::to_string(count) + " exceeds the rest of the stream");
        return static_cast<std::size_t>(count);
    }

    std::string String() {
        const std::size_t at = _pos;
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t part = Byte();
            // Four bytes supply 28 bits, so the fifth may add three more, at most the value 7. The
            // test also refuses a fifth byte with its top bit set, so the loop ends after five
            // bytes at the latest.
            if (i == 4 && part > 0x07) FailAt(at, "a text length does not fit 31 bits");
            length |= static_cast<std::uint32_t>(part & 0x7F) << (7 * i);
            if ((part & 0x80) == 0) break;
        }
        if (length > Remaining()) FailAt(at, "a text of " + std::to_string(length) + " bytes exceeds the stream");
        std::string text(reinterpret_cast<const char*>(_bytes.data() + _pos), length);
        _pos += length;
        return text;
    }

    std::uint8_t PrimitiveTypeCode() {
        const std::uint8_t type = Byte();
        if (!IsValuePrimitive(type)) FailAt(_pos - 1, "unknown primitive type " + std::to_string(type));
        return type;
    }

    // Moves past one value of `type` and keeps its number if it is a Boolean or an integer kind.
    // Kinds the game does not save are still consumed at their exact size, because the next item
    // starts right behind them.
    PrimitiveValue Primitive(std::uint8_t type) {
        PrimitiveValue value{type, 0};
        switch (type) {
        case PrimitiveType::Boolean: value.Integer = Byte() != 0 ? 1 : 0; break;
        case PrimitiveType::Byte: value.Integer = Byte(); break;
        case PrimitiveType::SByte: value.Integer = static_cast<std::int8_t>(Byte()); break;
        case PrimitiveType::Int16: value.Integer = static_cast<std::int16_t>(Unsigned(2)); break;
        case PrimitiveType::UInt16: value.Integer = static_cast<std::uint16_t>(Unsigned(2)); break;
        case PrimitiveType::Int32: value.Integer = Int32(); break;
        case PrimitiveType::UInt32: value.Integer = static_cast<std::uint32_t>(Unsigned(4)); break;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64: value.Integer = static_cast<std::int64_t>(Unsigned(8)); break;
        case PrimitiveType::Single: Unsigned(4); break;
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: Unsigned(8); break;
        case PrimitiveType::Decimal: String(); break;
        case PrimitiveType::Char: {
            const std::uint8_t lead = Byte();
            // The first byte of a UTF-8 character tells how many follow: none after 41, one after
            // C3, two after E2, three after F0.
            const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
            Unsigned(extra);
            break;
        }
        default: Fail("unknown primitive type " + std::to_string(type));
        }
        return value;
    }

    static bool IsObjectRecord(std::uint8_t type) {
        return (type >= Record::ClassWithId && type <= Record::BinaryArray) ||
               (type >= Record::ArraySinglePrimitive && type <= Record::ArraySingleString);
    }

    // Library records may stand between top-level records or in front of an inline value, so both
    // Run and RecordValue call this. The id has to be known before a class or member type names
    // it.
    void ReadLibrary() {
        const std::size_t at = _pos;
        const std::int32_t id = Int32();
        String(); // any library text will do: we match types by name
        if (!_libraries.insert(id).second) FailAt(at, "library " + std::to_string(id) + " is declared twice");
    }

    void CheckLibrary(std::int32_t id, std::size_t at) const {
        if (!_libraries.contains(id)) FailAt(at, "library " + std::to_string(id) + " was never declared");
    }

    std::int32_t LibraryReference() {
        const std::size_t at = _pos;
        const std::int32_t id = Int32();
        CheckLibrary(id, at);
        return id;
    }

    void Store(std::int32_t id, std::size_t at, Object object) {
        if (!_objects.emplace(id, std::move(object)).second)
            FailAt(at, "object id " + std::to_string(id) + " is used twice");
    }

    // Reads the data that follows a type code. It must consume exactly what the format puts there,
    // or later reads start at the wrong byte: a Class gives its name and a library id, a
    // SystemClass only its name, a string or object nothing.
    MemberType AdditionalInfo(std::uint8_t binary) {
        MemberType type;
        type.Binary = binary;
        switch (binary) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: type.Primitive = PrimitiveTypeCode(); break;
        case BinaryType::SystemClass: type.ClassName = String(); break;
        case BinaryType::Class:
            type.ClassName = String();
            LibraryReference();
            break;
        case BinaryType::String:
        case BinaryType::Object:
        case BinaryType::ObjectArray:
        case BinaryType::StringArray: break;
        default: FailAt(_pos - 1, "unknown member type " + std::to_string(binary));
        }
        return type;
    }

    std::uint8_t BinaryTypeCode() {
        const std::uint8_t code = Byte();
        if (code > BinaryType::PrimitiveArray) FailAt(_pos - 1, "unknown member type " + std::to_string(code));
        return code;
    }

    // ClassInfo, then MemberTypeInfo when `typed`, then the library id when
    // `withLibrary`; registers the metadata under the object's id.
    std::pair<std::int32_t, const ClassMetadata*> ClassHeader(bool typed, bool withLibrary) {
        const std::size_t at = _pos;
        const std::int32_t id = Int32();
        ClassMetadata metadata;
        metadata.Name = String();
        // Every member costs at least a name-length byte and a value byte.
        const std::size_t memberCount = Count(2, "member count");
        metadata.MemberNames.reserve(memberCount);
        for (std::size_t i = 0; i < memberCount; ++i) metadata.MemberNames.push_back(String());
        if (typed) {
            std::vector<std::uint8_t> codes;
            codes.reserve(memberCount);
            // The stream lists all type codes first and their extra data after them, so this takes
            // two passes.
            for (std::size_t i = 0; i < memberCount; ++i) codes.push_back(BinaryTypeCode());
            metadata.Types.reserve(memberCount);
            for (const std::uint8_t code : codes) metadata.Types.push_back(AdditionalInfo(code));
        }
        if (withLibrary) LibraryReference();
        // Registered before the members are read, so that an object nested in them can already
        // name this layout through ClassWithId.
        const auto [it, added] = _metadata.emplace(id, std::move(metadata));
        if (!added) FailAt(at, "object id " + std::to_string(id) + " is used twice");
        return {id, &it->second};
    }

    // Reads one value per member name, in order. A member typed Primitive is stored as bare bytes;
    // any other, or one without type information, is a record of its own.
    void ReadClassMembers(std::int32_t id, std::size_t at, const ClassMetadata& metadata, int depth) {
        ClassObject object{&metadata, {}};
        const std::size_t count = metadata.MemberNames.size();
        // A ClassWithId record takes its member count from an earlier layout, which says nothing
        // about the bytes left here. Each member needs at least one byte, so this bounds the
        // reserve.
        if (count > Remaining()) Fail("class members exceed the rest of the stream");
        object.Members.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!metadata.Types.empty() && metadata.Types[i].Binary == BinaryType::Primitive) {
                object.Members.emplace_back(Primitive(metadata.Types[i].Primitive));
            } else {
                object.Members.push_back(RecordValue(depth, nullptr));
            }
        }
        Store(id, at, std::move(object));
    }

    // Charges `count` elements against the stream-wide budget, so that null
    // runs cannot make a tiny stream declare huge arrays.
    void ChargeElements(std::size_t count, std::size_t at) {
        // The budget starts at the stream's size and is never refilled. In a 100-byte stream,
        // arrays of 60 and 50 elements fail at the second, because only 40 are left, even if each
        // length passes its own check.
        if (count > _elementBudget) FailAt(at, "arrays declare more elements than the stream could hold");
        _elementBudget -= count;
    }

    // The caller has already checked and charged `count`, which bounds the reserve. One null-run
    // record can fill several places; with 3 of 5 elements read, a run may cover 2 at most.
    void ReadElements(ArrayObject& array, std::size_t count, int depth) {
        array.Elements.reserve(count);
        while (array.Elements.size() < count) {
            if (array.ElementType.Binary == BinaryType::Primitive) {
                array.Elements.emplace_back(Primitive(array.ElementType.Primitive));
                continue;
            }
            std::size_t nullRun = 0;
            Value value = RecordValue(depth, &nullRun);
            if (nullRun == 0) {
                array.Elements.push_back(std::move(value));
            } else {
                if (nullRun > count - array.Elements.size()) Fail("a run of nulls overflows its array");
                array.Elements.resize(array.Elements.size() + nullRun, NullValue{});
            }
        }
    }

    // Reads one object record (its type byte already read) and returns its id.
    std::int32_t ReadObject(std::uint8_t type, int depth) {
        // Guards the call stack: ReadObject reaches RecordValue through its members or elements,
        // and RecordValue calls back with one level more for each inline object.
        if (depth > MaxDepth) Fail("objects are nested too deeply");
        const std::size_t at = _pos;
        switch (type) {
        case Record::ClassWithId: {
            const std::int32_t id = Int32();
            // Reuses the layout of an earlier object, so the record holds two ids and the members.
            // Unlike a reference, an unknown layout cannot wait until later, since the member
            // types decide how the next bytes are read.
            const std::int32_t metadataId = Int32();
            const auto it = _metadata.find(metadataId);
            if (it == _metadata.end()) FailAt(at, "class metadata " + std::to_string(metadataId) + " is unknown");
            ReadClassMembers(id, at, it->second, depth);
            return id;
        }
        case Record::SystemClassWithMembers:
        case Record::ClassWithMembers:
        case Record::SystemClassWithMembersAndTypes:
        case Record::ClassWithMembersAndTypes: {
            const bool typed = type == Record::SystemClassWithMembersAndTypes || type == Record::ClassWithMembersAndTypes;
            const bool withLibrary = type == Record::ClassWithMembers || type == Record::ClassWithMembersAndTypes;
            const auto [id, metadata] = ClassHeader(typed, withLibrary);
            ReadClassMembers(id, at, *metadata, depth);
            return id;
        }
        case Record::BinaryObjectString: {
            const std::int32_t id = Int32();
            Store(id, at, StringObject{String()});
            return id;
        }
        case Record::ArraySinglePrimitive: {
            const std::int32_t id = Int32();
            const std::size_t lengthAt = _pos;
            const std::int32_t length = Int32();
            ArrayObject array;
            array.ElementType.Binary = BinaryType::Primitive;
            array.ElementType.Primitive = PrimitiveTypeCode();
            // The item size is known only after the type code behind the length, so the length is
            // read as a plain number and checked here.
            const std::size_t count = CheckCount(length, lengthAt, MinimumSize(array.ElementType.Primitive), "array length");
            ChargeElements(count, lengthAt);
            ReadElements(array, count, depth);
            Store(id, at, std::move(array));
            return id;
        }
        case Record::ArraySingleObject:
        case Record::ArraySingleString: {
            const std::int32_t id = Int32();
            const std::size_t lengthAt = _pos;
            const std::size_t count = Count(1, "array length");
            ArrayObject array;
            array.ElementType.Binary = type == Record::ArraySingleObject ? BinaryType::Object : BinaryType::String;
            ChargeElements(count, lengthAt);
            ReadElements(array, count, depth);
            Store(id, at, std::move(array));
            return id;
        }
        case Record::BinaryArray: return ReadBinaryArray(at, depth);
        default: FailAt(at, "unexpected record type " + std::to_string(type));
        }
    }

    // The general array record, the form Encode gives enumeration arrays. The lengths come before
    // the element type, so they are checked twice: against the whole stream while multiplying,
    // then against what is left at the element's size.
    std::int32_t ReadBinaryArray(std::size_t at, int depth) {
        const std::int32_t id = Int32();
        const std::uint8_t shape = Byte();
        if (shape > 5) FailAt(_pos - 1, "unknown array shape " + std::to_string(shape));
        const std::size_t rankAt = _pos;
        const std::int32_t rank = Int32();
        if (rank < 1 || rank > MaxRank) FailAt(rankAt, "array rank " + std::to_string(rank) + " is out of range");
        const std::size_t lengthsAt = _pos;
        std::size_t count = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            const std::int32_t length = Int32();
            if (length < 0) FailAt(lengthsAt, "array length is negative");
            // Tested before multiplying, so the product never exceeds the stream's size and cannot
            // overflow. In a 100-byte stream, lengths 4 and 5 pass with 20, and a further 6 fails
            // because 20 > 100 / 6 = 16. A zero length skips the division and makes the count 0.
            if (length != 0 && count > _bytes.size() / static_cast<std::size_t>(length))
                FailAt(lengthsAt, "array lengths exceed the rest of the stream");
            count *= static_cast<std::size_t>(length);
        }
        // Shapes 3 to 5 carry one lower bound per dimension, read only to move past it.
        const bool withLowerBounds = shape >= 3;
        if (withLowerBounds)
            for (std::int32_t i = 0; i < rank; ++i) Int32();
        ArrayObject array;
        array.Rank = rank;
        array.ElementType = AdditionalInfo(BinaryTypeCode());
        const std::size_t minimumSize =
            array.ElementType.Binary == BinaryType::Primitive ? MinimumSize(array.ElementType.Primitive) : 1;
        if (count > Remaining() / minimumSize) FailAt(lengthsAt, "array lengths exceed the rest of the stream");
        ChargeElements(count, lengthsAt);
        ReadElements(array, count, depth);
        Store(id, at, std::move(array));
        return id;
    }

    // A member or element that is stored as a record of its own. `nullRun` is
    // given only inside arrays, where runs of nulls may be packed.
    Value RecordValue(int depth, std::size_t* nullRun) {
        for (;;) {
            const std::size_t at = _pos;
            const std::uint8_t type = Byte();
            switch (type) {
            case Record::BinaryLibrary: ReadLibrary(); continue;
            case Record::MemberPrimitiveTyped: {
                const std::uint8_t primitive = PrimitiveTypeCode();
                return Primitive(primitive);
            }
            case Record::MemberReference: return Reference{Int32()};
            case Record::ObjectNull: return NullValue{};
            case Record::ObjectNullMultiple256:
            case Record::ObjectNullMultiple: {
                if (nullRun == nullptr) FailAt(at, "a run of nulls outside an array");
                // The short form holds its length in one byte, the long one in four. A negative
                // long length becomes a huge unsigned number in the cast, so the upper limit below
                // refuses it too.
                const std::size_t count =
                    type == Record::ObjectNullMultiple256 ? Byte() : static_cast<std::size_t>(Int32());
                if (count == 0 || count > std::numeric_limits<std::int32_t>::max())
                    FailAt(at, "a run of nulls has a bad length");
                *nullRun = count;
                return NullValue{};
            }
            default:
                if (!IsObjectRecord(type)) FailAt(at, "unexpected record type " + std::to_string(type));
                // An inline object goes into the table like a top-level one and its holder gets a
                // reference, so Interpreter sees no difference between the two.
                return Reference{ReadObject(type, depth + 1)};
            }
        }
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _pos = 0;
    std::size_t _elementBudget;
    std::int32_t _rootId = 0;
    std::set<std::int32_t> _libraries;
    std::map<std::int32_t, ClassMetadata> _metadata; // node-based: ClassObject keeps pointers
    std::map<std::int32_t, Object> _objects;
};

// ---------------------------------------------------------------------------
// Interpreting the parsed objects.

class Interpreter {
public:
    // Keeps only a reference to the parser, whose Run must have returned. The results are copies,
    // so they do not depend on the parser afterwards.
    explicit Interpreter(const Parser& parser) : _parser(parser) {}

    // Follows the root to its list and converts the elements in order, since users of the file
    // find values by position. Objects the root does not lead to are ignored.
    GameSaveArray Root() const {
        const Object* root = _parser.Find(_parser.RootId());
        if (root == nullptr) Fail("the root object " + std::to_string(_parser.RootId()) + " is missing");
        const auto* rootClass = std::get_if<ClassObject>(root);
        if (rootClass == nullptr || rootClass->Metadata->Name != RootClassName)
            Fail("the root object is " + Describe(*root) + ", not a " + std::string(RootClassName));

        const Value* list = Member(*rootClass, RootMemberName);
        if (list == nullptr) Fail("the root object has no member " + std::string(RootMemberName));
        const ArrayObject& elements = ArrayAt(*list, RootMemberName);
        if (elements.Rank != 1 || elements.ElementType.Binary == BinaryType::Primitive)
            Fail(std::string(RootMemberName) + " is not an array of objects");

        GameSaveArray save;
        save.AllSaveVar.reserve(elements.Elements.size());
        for (std::size_t i = 0; i < elements.Elements.size(); ++i)
            save.AllSaveVar.push_back(ToSaveValue(elements.Elements[i], i));
        return save;
    }

private:
    [[noreturn]] static void Fail(const std::string& what) { throw FormatError("save stream: " + what); }

    static std::string Describe(const Object& object) {
        if (const auto* c = std::get_if<ClassObject>(&object)) return "a '" + c->Metadata->Name + "'";
        if (std::holds_alternative<ArrayObject>(object)) return "an array";
        return "a string";
    }

    static const Value* Member(const ClassObject& object, std::string_view name) {
        const auto& names = object.Metadata->MemberNames;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return &object.Members[i];
        return nullptr;
    }

    // Nulls and primitives have no object and fail here, as does a reference to an id that no
    // record in the stream declared.
    const Object& Resolve(const Value& value, std::string_view what) const {
        const auto* reference = std::get_if<Reference>(&value);
        if (reference == nullptr) Fail(std::string(what) + " is not an object");
        const Object* object = _parser.Find(reference->Id);
        if (object == nullptr) Fail(std::string(what) + " refers to the missing object " + std::to_string(reference->Id));
        return *object;
    }

    const ArrayObject& ArrayAt(const Value& value, std::string_view what) const {
        const auto* array = std::get_if<ArrayObject>(&Resolve(value, what));
        if (array == nullptr) Fail(std::string(what) + " is not an array");
        return *array;
    }

    // Accepts the three kinds SaveValue has: Boolean, Int32 and an enumeration array. Anything
    // else, null included, fails the whole load; dropping the element would shift the positions of
    // those after it.
    SaveValue ToSaveValue(const Value& value, std::size_t index) const {
        const std::string what = "element " + std::to_string(index);
        if (const auto* primitive = std::get_if<PrimitiveValue>(&value)) {
            if (primitive->Type == PrimitiveType::Boolean) return primitive->Integer != 0;
            if (primitive->Type == PrimitiveType::Int32) return static_cast<std::int32_t>(primitive->Integer);
            Fail(what + " has a primitive type the game does not save");
        }
        return ToEnumArray(ArrayAt(value, what), what);
    }

    // An array of boxed enumeration values: objects with the single number
    // "value__", all of one class.
    EnumArray ToEnumArray(const ArrayObject& array, const std::string& what) const {
        if (array.Rank != 1 || array.ElementType.Binary == BinaryType::Primitive)
            Fail(what + " is not an array of enumeration values");
        EnumArray result;
        // A declared class names the type even when the array is empty. With another element type
        // the name comes from the first slot, so an empty array then has none and fails at the
        // end.
        if (array.ElementType.Binary == BinaryType::Class) result.TypeName = array.ElementType.ClassName;
        result.Values.reserve(array.Elements.size());
        for (const Value& element : array.Elements) {
            const auto* slot = std::get_if<ClassObject>(&Resolve(element, what + " slot"));
            if (slot == nullptr) Fail(what + " holds something other than enumeration values");
            if (result.TypeName.empty()) result.TypeName = slot->Metadata->Name;
            if (slot->Metadata->Name != result.TypeName)
                Fail(what + " mixes '" + slot->Metadata->Name + "' into an array of '" + result.TypeName + "'");
            const Value* number = Member(*slot, EnumValueMemberName);
            const auto* primitive = number ? std::get_if<PrimitiveValue>(number) : nullptr;
            // Only Int32 is accepted, the width of Values; an enumeration stored in another width
            // is refused, not converted.
            if (primitive == nullptr || primitive->Type != PrimitiveType::Int32)
                Fail(what + " holds a '" + result.TypeName + "' without a 32-bit value");
            result.Values.push_back(static_cast<std::int32_t>(primitive->Integer));
        }
        if (result.TypeName.empty()) Fail(what + " is an empty array of unknown type");
        return result;
    }

    const Parser& _parser;
};

} // namespace

// Builds the whole stream in memory and throws if a value cannot be written, so a caller never
// receives part of one. `save` must stay unchanged during the call, because enumArrays keeps
// pointers into it.
std::vector<std::uint8_t> Encode(const GameSaveArray& save) {
    Writer out;

    out.Byte(Record::SerializedStreamHeader);
    out.Int32(RootObjectId);
    out.Int32(-1); // header id
    out.Int32(1);  // major version
    out.Int32(0);  // minor version

    out.Byte(Record::BinaryLibrary);
    out.Int32(LibraryId);
    out.String(LibraryText);

    out.Byte(Record::ClassWithMembersAndTypes);
    out.Int32(RootObjectId);
    out.String(RootClassName);
    out.Int32(1);
    out.String(RootMemberName);
    // ObjectArray needs no extra data, so the class's library id comes next and then the member's
    // value, a reference to the list that follows as a top-level record.
    out.Byte(BinaryType::ObjectArray);
    out.Int32(LibraryId);
    out.Byte(Record::MemberReference);
    out.Int32(ElementListId);

    // One id counter for everything, as the format's own writers do: the
    // element arrays are numbered as the list refers to them, their boxed
    // values afterwards, negated because they are value types.
    std::int32_t nextId = ElementListId + 1;
    std::vector<std::pair<std::int32_t, const EnumArray*>> enumArrays;

    out.Byte(Record::ArraySingleObject);
    out.Int32(ElementListId);
    out.Int32(CheckedCount(save.AllSaveVar.size()));
    for (const SaveValue& value : save.AllSaveVar) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    // The list holds objects, so a primitive needs a record with its own type
                    // code; Interpreter tells a switch from a number by that code.
                    out.Byte(Record::MemberPrimitiveTyped);
                    out.Byte(PrimitiveType::Boolean);
                    out.Byte(v ? 1 : 0);
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    out.Byte(Record::MemberPrimitiveTyped);
                    out.Byte(PrimitiveType::Int32);
                    out.Int32(v);
                } else {
                    // The id is handed out now but the array is written after the list, so
                    // enumArrays carries both to the loop below.
                    out.Byte(Record::MemberReference);
                    out.Int32(nextId);
                    enumArrays.emplace_back(nextId++, &v);
                }
            },
            value);
    }

    // The first value of each enumeration type carries the member layout;
    // later ones point back at it.
    std::map<std::string, std::int32_t, std::less<>> layoutIds;
    for (const auto& [arrayId, array] : enumArrays) {
        // The reader tells enumeration arrays by their type name.
        if (array->TypeName.empty()) throw FormatError("an enumeration array to save has no type name");
        out.Byte(Record::BinaryArray);
        out.Int32(arrayId);
        out.Byte(0); // single-dimensional
        out.Int32(1);
        out.Int32(CheckedCount(array->Values.size()));
        // Written even for an array without values, where it is the only place Decode can find the
        // type name.
        out.Byte(BinaryType::Class);
        out.String(array->TypeName);
        out.Int32(LibraryId);
        for (const std::int32_t number : array->Values) {
            if (nextId == std::numeric_limits<std::int32_t>::max()) throw FormatError("too many values for the save format");
            // For a single array of three values, with id 4, these are -5, -6 and -7. The first
            // record carries the layout under -5, and the other two name -5 as their layout.
            const std::int32_t slotId = -(nextId++);
            const auto layout = layoutIds.find(array->TypeName);
            if (layout != layoutIds.end()) {
                out.Byte(Record::ClassWithId);
                out.Int32(slotId);
                out.Int32(layout->second);
            } else {
                out.Byte(Record::ClassWithMembersAndTypes);
                out.Int32(slotId);
                out.String(array->TypeName);
                out.Int32(1);
                out.String(EnumValueMemberName);
                out.Byte(BinaryType::Primitive);
                out.Byte(PrimitiveType::Int32);
                out.Int32(LibraryId);
                layoutIds.emplace(array->TypeName, slotId);
            }
            // The layout already says Int32, so the number follows in both cases as four bare
            // bytes without a type code.
            out.Int32(number);
        }
    }

    out.Byte(Record::MessageEnd);
    return out.Take();
}

// The parser is a local that lives until Root has copied everything out; a FormatError from either
// step goes on to the caller.
GameSaveArray Decode(std::span<const std::uint8_t> bytes) {
    Parser parser(bytes);
    parser.Run();
    return Interpreter(parser).Root();
}

} // namespace GameHelper::FileUtils::Nrbf
