// The menu, options and UI canvas live here.
