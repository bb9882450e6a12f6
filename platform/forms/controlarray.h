// A control array: controls of one name told apart by index. Indexes need
// not start at 0 or be contiguous; members may be added at run time.
//
//     zor::ControlArray<zor::OptionButton> optView;
//     optView.Add(0, *this, "&Visits");   // in the window's constructor
//     optView[1].SetValue(true);
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace zor {

template <class T> class ControlArray {
  public:
    explicit ControlArray(std::string name) : name_(std::move(name)) {}

    // Creates member `index` on `host`; further arguments go to T's
    // constructor after the name (caption, style...).
    template <class H, class... A> T &Add(int index, H &host, A &&...args) {
        auto c = std::make_unique<T>(host, name_, std::forward<A>(args)...);
        c->SetArrayIndex(index);
        T &ref = *c;
        items_[index] = std::move(c);
        return ref;
    }
    // Drops a member added at run time.
    void Remove(int index) { items_.erase(index); }

    T &operator[](int index) {
        auto it = items_.find(index);
        if (it == items_.end()) throw std::out_of_range("control array " + name_ + ": no index " + std::to_string(index));
        return *it->second;
    }
    const T &operator[](int index) const { return const_cast<ControlArray *>(this)->operator[](index); }
    bool Exists(int index) const { return items_.count(index) != 0; }
    int Count() const { return int(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    const std::string &Name() const { return name_; }

    class iterator {
      public:
        using base = typename std::map<int, std::unique_ptr<T>>::iterator;
        explicit iterator(base b) : b_(b) {}
        T &operator*() const { return *b_->second; }
        T *operator->() const { return b_->second.get(); }
        iterator &operator++() {
            ++b_;
            return *this;
        }
        bool operator!=(const iterator &o) const { return b_ != o.b_; }
        bool operator==(const iterator &o) const { return b_ == o.b_; }

      private:
        base b_;
    };
    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }

  private:
    std::string name_;
    std::map<int, std::unique_ptr<T>> items_;
};

} // namespace zor
