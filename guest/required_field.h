// A field of a shared step's settings that every caller must state: it has
// no default constructor, so an aggregate initialisation that leaves it out
// (by name or by position) does not build. The step reads it as its value.
//
//   struct step { gx::required<int> charge; gx::required<bool> rereads; };
//   step s{.charge = 4, .rereads = true};  // both named, or no build
#pragma once

namespace gx {

template <class T>
struct required {
  T value;
  constexpr required(T v) : value(v) {}  // NOLINT: the caller's stated value, implicitly
  constexpr operator T() const { return value; }
  constexpr T operator()() const { return value; }
};

}  // namespace gx
