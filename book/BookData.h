/* Opening table searched by book_move, which returns -1 while it is empty. */
static std::unordered_map<uint64, int> book_data{
};
