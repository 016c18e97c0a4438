// The hand-written guest program: each topic folder below holds a family of
// routines that register themselves with the core's routine registry.
