#pragma once
// FastCast<T>(p): what dynamic_cast<T*>(p) gives, remembered per concrete
// type. The C++ runtime's dynamic_cast walks the class tree and compares type
// names with strcmp on every call; component lookups make millions of them
// (every GetComponent looks at every component of its object). Where a base
// sits inside an object only depends on the object's concrete type, so the
// answer for one object of that type is the answer for all of them: the first
// cast of each concrete type asks dynamic_cast and keeps the pointer offset
// (or "not a T"); later casts of that type only look the offset up.
//
// Objects of a scene live on the main thread; so does this table.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Engine {
namespace TypeCastDetail {

// A small open-addressed table from concrete type to offset, one per
// (target, source) pair of types. Types past its size are cast the slow way.
class OffsetTable {
public:
    static constexpr std::ptrdiff_t NotA = PTRDIFF_MIN;

    bool Find(const std::type_info* type, std::ptrdiff_t& offset) const {
        for (size_t i = Home(type), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
            const Slot& s = _slots[i];
            if (s.type == type) {
                offset = s.offset;
                return true;
            }
            if (!s.type) return false;
        }
        return false;
    }
    void Insert(const std::type_info* type, std::ptrdiff_t offset) {
        for (size_t i = Home(type), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
            Slot& s = _slots[i];
            if (!s.type) {
                s.type = type;
                s.offset = offset;
                return;
            }
            if (s.type == type) return;
        }
    }

private:
    static constexpr size_t kSlots = 64;
    static size_t Home(const std::type_info* type) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 58);
    }
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };
    Slot _slots[kSlots]{};
};

template <class T, class From>
inline OffsetTable gOffsets{};

} // namespace TypeCastDetail

template <class T, class From>
T* FastCast(From* p) {
    static_assert(std::is_polymorphic_v<From>, "FastCast needs a polymorphic source type");
    using Target = std::remove_cv_t<T>;
    using Source = std::remove_cv_t<From>;
    if constexpr (std::is_base_of_v<Target, Source>) {
        return p; // an upcast needs no search
    } else {
        if (!p) return nullptr;
        const std::type_info* type = &typeid(*p);
        auto& table = TypeCastDetail::gOffsets<Target, Source>;
        std::ptrdiff_t offset = 0;
        auto* bytes = reinterpret_cast<char*>(const_cast<Source*>(p));
        if (table.Find(type, offset))
            return offset == TypeCastDetail::OffsetTable::NotA ? nullptr : reinterpret_cast<T*>(bytes + offset);
        T* result = dynamic_cast<T*>(p);
        table.Insert(type, result ? reinterpret_cast<char*>(const_cast<Target*>(result)) - bytes
                                  : TypeCastDetail::OffsetTable::NotA);
        return result;
    }
}

// True when `p`'s concrete type is exactly T (not a type made from it), as
// typeid(*p) == typeid(T) says, without its name comparison per call.
template <class T, class From>
bool IsExactly(From* p) {
    static_assert(std::is_polymorphic_v<From>, "IsExactly needs a polymorphic source type");
    if (!p) return false;
    const std::type_info* type = &typeid(*p);
    if (type == &typeid(T)) return true;
    struct ExactTag;
    auto& table = TypeCastDetail::gOffsets<ExactTag, std::remove_cv_t<T>>;
    std::ptrdiff_t answer = 0;
    if (table.Find(type, answer)) return answer == 0;
    const bool same = *type == typeid(T);
    table.Insert(type, same ? 0 : TypeCastDetail::OffsetTable::NotA);
    return same;
}

} // namespace Engine
