// Code scrambler (filled in with the sign-on work).
