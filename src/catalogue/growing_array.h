#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace catalogue {

// An array of plain values that grows by realloc. A load fills arrays of tens of megabytes without knowing their
// final size; a std::vector or std::string that outgrows its room copies itself into new room and holds both at
// once, where a large block grown by realloc is moved by the kernel, page tables and all, and never held twice.
template <class T> class GrowingArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(const GrowingArray& other) { *this = other; }
    GrowingArray(GrowingArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {}
    GrowingArray& operator=(const GrowingArray& other)
    {
        if (this != &other) {
            m_size = 0;
            reserve(other.m_size);
            if (other.m_size > 0)
                std::memcpy(m_data, other.m_data, other.m_size * sizeof(T));
            m_size = other.m_size;
        }
        return *this;
    }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~GrowingArray() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& back() { return m_data[m_size - 1]; }
    // The room beyond the elements held, as bytes.
    std::span<std::byte> room()
    {
        return {reinterpret_cast<std::byte*>(m_data + m_size), (m_capacity - m_size) * sizeof(T)};
    }

    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        void* grown = std::realloc(m_data, capacity * sizeof(T));
        if (grown == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }
    // New elements are value-initialised.
    void resize(std::size_t size)
    {
        if (size > m_capacity)
            grow(size);
        for (std::size_t i = m_size; i < size; ++i)
            new (m_data + i) T{};
        m_size = size;
    }
    // New elements are left as they are: for room the caller fills at once.
    void resizeForOverwrite(std::size_t size)
    {
        if (size > m_capacity)
            grow(size);
        m_size = size;
    }
    void clear() { m_size = 0; }
    void pop_back() { --m_size; }
    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    T& emplace_back()
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        return *new (m_data + m_size++) T{};
    }
    void append(const T* values, std::size_t count)
    {
        if (count == 0)
            return;
        if (m_size + count > m_capacity)
            grow(m_size + count);
        std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    // Gives back the room beyond the elements held.
    void shrinkToFit()
    {
        if (m_capacity == m_size)
            return;
        if (m_size == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            return;
        }
        if (void* shrunk = std::realloc(m_data, m_size * sizeof(T))) {
            m_data = static_cast<T*>(shrunk);
            m_capacity = m_size;
        }
    }

private:
    void grow(std::size_t needed) { reserve(std::max({needed, m_capacity + m_capacity / 2, std::size_t{16}})); }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace catalogue
